// The host image gets the page protections of the reference build's sections: code execute-read, the
// import table and virtual tables read-only, data read-write. A plug-in that writes a slot without
// making it writable, or leaves a code page without execute, then fails here as it would in the game.
#include "PageProtection.h"

#include <windows.h>

#include <cstdio>

#include "EngineInternal.h"
#include "HostLayout.h"

namespace standin {

namespace {

constexpr uint32_t PageSize = 0x1000;
// At most this many distinct pages are recorded, and MarkExtraCode drops any page beyond them.
constexpr int MaxExtraCodePages = 16;

uint32_t ExtraCodePages[MaxExtraCodePages];   // page addresses, filled while the image is written
int ExtraCodePageCount = 0;
bool ProtectionsOn = false;

uint32_t PageOf(uint32_t address) { return address & ~(PageSize - 1); }

bool IsExtraCode(uint32_t page) {
    for (int i = 0; i < ExtraCodePageCount; ++i)
        if (ExtraCodePages[i] == page) return true;
    return false;
}

// An empty or inverted range counts as success. A refusal records the protection, the range and
// GetLastError as the image error.
bool Protect(uint32_t start, uint32_t end, DWORD protection) {
    if (start >= end) return true;
    DWORD previous = 0;
    if (VirtualProtect(reinterpret_cast<void*>(static_cast<uintptr_t>(start)), end - start, protection, &previous)) return true;
    char text[128];
    std::snprintf(text, sizeof text, "layout: protection %02lX refused for %08X..%08X (%lu)",
                  static_cast<unsigned long>(protection), start, end, GetLastError());
    SetImageError(text);
    return false;
}

// One section's range, without the free window (the executable's own sections may live there).
bool ProtectSection(uint32_t start, uint32_t end, DWORD protection) {
    // The range is split around the free window. If start already lies inside the window, the
    // first half is empty and succeeds, so only FreeWindowEnd..end is protected.
    if (start < HostRangeStart) start = HostRangeStart;
    if (end <= FreeWindowStart || start >= FreeWindowEnd) return Protect(start, end, protection);
    return Protect(start, FreeWindowStart, protection) && Protect(FreeWindowEnd, end, protection);
}

bool Executable(DWORD protect) {
    const DWORD p = protect & 0xFF;
    return p == PAGE_EXECUTE || p == PAGE_EXECUTE_READ || p == PAGE_EXECUTE_READWRITE || p == PAGE_EXECUTE_WRITECOPY;
}

}  // namespace

void MarkExtraCode(uint32_t address, uint32_t size) {
    // Every page the range touches is marked: address 0x1FF0 with size 0x20 marks 0x1000 and
    // 0x2000. A page already listed is not added twice.
    for (uint32_t page = PageOf(address); page < address + size; page += PageSize) {
        if (IsExtraCode(page)) continue;
        if (ExtraCodePageCount < MaxExtraCodePages) ExtraCodePages[ExtraCodePageCount++] = page;
    }
}

bool ApplyReferenceProtections() {
    // Sections go first and the extra code pages come after, because the read-only pass would
    // otherwise take execute away from the mirror code again.
    if (!ProtectSection(CodeSectionStart, ReadOnlySectionStart, PAGE_EXECUTE_READ) ||
        !ProtectSection(ReadOnlySectionStart, DataSectionStart, PAGE_READONLY) ||
        !ProtectSection(DataSectionStart, HostRangeEnd, PAGE_READWRITE))
        return false;
    for (int i = 0; i < ExtraCodePageCount; ++i)
        if (!Protect(ExtraCodePages[i], ExtraCodePages[i] + PageSize, PAGE_EXECUTE_READ)) return false;
    ProtectionsOn = true;
    return true;
}

// This gives the protection ApplyReferenceProtections assigns to the address, with extra code
// pages reported as execute-read. Outside the host range or inside the free window it returns 0.
uint32_t ReferenceProtection(uint32_t address) {
    if (address < HostRangeStart || address >= HostRangeEnd) return 0;
    if (address >= FreeWindowStart && address < FreeWindowEnd) return 0;
    if (address >= DataSectionStart) return PAGE_READWRITE;
    if (address < ReadOnlySectionStart || IsExtraCode(PageOf(address))) return PAGE_EXECUTE_READ;
    return PAGE_READONLY;
}

// The lower bound here is CodeSectionStart, while ReferenceProtection starts at HostRangeStart.
const char* ReferenceSectionName(uint32_t address) {
    if (address < CodeSectionStart || address >= HostRangeEnd) return nullptr;
    if (address >= DataSectionStart) return ".data";
    if (address >= ReadOnlySectionStart) return IsExtraCode(PageOf(address)) ? ".rdata (mirror code)" : ".rdata";
    return ".text";
}

WritableSpan::WritableSpan(uint32_t address, uint32_t size) : address_(address), size_(size) {
    MEMORY_BASIC_INFORMATION info{};
    void* start = reinterpret_cast<void*>(static_cast<uintptr_t>(address));
    if (!VirtualQuery(start, &info, sizeof info)) return;
    // Only the protection of the first page decides whether execute is kept for the whole span.
    const DWORD wanted = Executable(info.Protect) ? PAGE_EXECUTE_READWRITE : PAGE_READWRITE;
    DWORD previous = 0;
    // When the change is refused, changed_ stays false, ok() reports it, and the destructor leaves
    // the pages alone.
    if (!VirtualProtect(start, size, wanted, &previous)) return;
    previous_ = previous;
    changed_ = true;
}

WritableSpan::~WritableSpan() {
    if (!changed_) return;
    DWORD ignored = 0;
    VirtualProtect(reinterpret_cast<void*>(static_cast<uintptr_t>(address_)), size_, previous_, &ignored);
    // The flush makes code bytes written through the span visible to execution.
    FlushInstructionCache(GetCurrentProcess(), reinterpret_cast<void*>(static_cast<uintptr_t>(address_)), size_);
}

void PatchHostWord(uint32_t address, uint32_t value) {
    // The span lives until the function returns, so the old protection comes back only after the
    // word is stored.
    WritableSpan span(address, sizeof value);
    At<uint32_t>(address) = value;
}

bool HostProtectionsOn() { return ProtectionsOn; }

}  // namespace standin
