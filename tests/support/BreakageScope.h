// Breakage of the stand-in's image for one scope: a corrupted signature row, a changed header field,
// damaged engine tables, another plug-in's forwarders or host words set by hand. The destructor undoes
// what is still applied, also when a REQUIRE stops the case in between, so that the cases after it find
// the reference image. Restore() (Remove() for forwarders) undoes it earlier; where it returns a bool, it
// says whether that worked. Host test programs only (they hold the image).
#pragma once
#include "HostImage.h"

#include <cstdint>
#include <initializer_list>
#include <utility>
#include <vector>

namespace breakage {

class CorruptedRow {
public:
    explicit CorruptedRow(int row) : row_(row), applied_(standin::CorruptSignatureRow(row)) {}
    ~CorruptedRow() { Restore(); }
    CorruptedRow(const CorruptedRow&) = delete;
    CorruptedRow& operator=(const CorruptedRow&) = delete;
    bool Applied() const { return applied_; }
    bool Restore() {
        if (!applied_) return true;
        applied_ = false;
        return standin::RestoreSignatureRow(row_);
    }

private:
    int row_;
    bool applied_;
};

class ChangedHeader {
public:
    ChangedHeader() = default;
    ~ChangedHeader() { Restore(); }
    ChangedHeader(const ChangedHeader&) = delete;
    ChangedHeader& operator=(const ChangedHeader&) = delete;
    bool Set(standin::HeaderField field, uint32_t value) {
        changed_ = true;
        return standin::SetHeaderField(field, value);
    }
    bool Restore() {
        if (!changed_) return true;
        changed_ = false;
        return standin::RestoreHeader();
    }

private:
    bool changed_ = false;
};

class DamagedTables {
public:
    DamagedTables() = default;
    ~DamagedTables() { Restore(); }
    DamagedTables(const DamagedTables&) = delete;
    DamagedTables& operator=(const DamagedTables&) = delete;
    bool Damage(standin::TableDamage damage) {
        damaged_ = true;
        return standin::DamageEngineTables(damage);
    }
    void Restore() {
        if (!damaged_) return;
        damaged_ = false;
        standin::RestoreEngineTables();
    }

private:
    bool damaged_ = false;
};

// Forwarders of another plug-in (PreHookSlot / PreRedirectCallSite) made in this scope.
class ForeignHooks {
public:
    ForeignHooks() = default;
    ~ForeignHooks() { Remove(); }
    ForeignHooks(const ForeignHooks&) = delete;
    ForeignHooks& operator=(const ForeignHooks&) = delete;
    void Remove() { standin::RemoveForeignHooks(); }
};

// 32-bit host words that the scope sets by hand (e.g. the name table's data pointer and count): their
// values at the start are written back at the end.
class SavedHostWords {
public:
    explicit SavedHostWords(std::initializer_list<uint32_t> addresses) {
        for (uint32_t address : addresses) saved_.push_back({address, *Word(address)});
    }
    ~SavedHostWords() { Restore(); }
    void Restore() {
        for (const auto& entry : saved_) *Word(entry.first) = entry.second;
        saved_.clear();
    }
    SavedHostWords(const SavedHostWords&) = delete;
    SavedHostWords& operator=(const SavedHostWords&) = delete;

private:
    static volatile uint32_t* Word(uint32_t address) {
        return reinterpret_cast<volatile uint32_t*>(static_cast<uintptr_t>(address));
    }
    std::vector<std::pair<uint32_t, uint32_t>> saved_;
};

}  // namespace breakage
