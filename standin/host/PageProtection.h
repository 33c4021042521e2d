// Page protections of the host image: the reference build's sections, and the scoped write the
// stand-in itself uses whenever it changes a read-only or code page after the build.
#pragma once
#include <cstdint>

namespace standin {

// Declares the page holding [address, address + size) code although its section says otherwise (the
// mirror jumps of corrupted table rows live among the read-only data). Call before the protections go on.
void MarkExtraCode(uint32_t address, uint32_t size);

// Gives every host page its section's protection. False (with LastImageError set) when one refuses.
bool ApplyReferenceProtections();

// Makes [address, address + size) writable for the life of the scope, keeping execute where the page
// had it, then puts the previous protection back and flushes the instruction cache.
class WritableSpan {
public:
    WritableSpan(uint32_t address, uint32_t size);
    ~WritableSpan();
    WritableSpan(const WritableSpan&) = delete;
    WritableSpan& operator=(const WritableSpan&) = delete;
    bool ok() const { return changed_; }

private:
    uint32_t address_;
    uint32_t size_;
    unsigned long previous_ = 0;
    bool changed_ = false;
};

}  // namespace standin
