// Breakage of the stand-in's image for one scope: a corrupted signature row, a changed header field or
// damaged engine tables. The destructor undoes what is still applied, also when a REQUIRE stops the
// case in between, so that the cases after it find the reference image. Restore() undoes it earlier
// and says whether that worked. Host test programs only (they hold the image).
#pragma once
#include "HostImage.h"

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

}  // namespace breakage
