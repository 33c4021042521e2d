#include "Signatures.h"

#include "HostImage.h"
#include "HostMemory.h"
#include "PageProtection.h"

namespace standin {

namespace {

// One signature: byte i of the expanded pattern belongs at address + i.
struct SignatureRow {
    uint32_t address;
    const char* pattern;         // "??" marks bytes that vary between installs
    const char* wildcardFill;    // this install's values for the "??" bytes, in order
    // Free text that GetSignatureRow hands out with the address and the pattern.
    const char* description;
    int corruptIndex;            // byte CorruptSignatureRow changes (-1: the first non-wildcard byte)
    uint8_t corruptValue;        // its replacement (only with corruptIndex >= 0)
};

// Rows whose bytes the stand-in executes (30..34) or calls through (the table entries) are corrupted
// in a way that keeps the process working: an entry's top byte becomes 0x01 (a mirror of the
// function lives there), a prologue reads a neighbouring field, an immediate changes.
const SignatureRow Rows[SignatureRowCount] = {
    {0x18F44F6, "FF 25 80 3A A7 01", "", "entry point jmp [_CorExeMain] (mixed-mode C++/CLI exe)", -1, 0},
    {0x158D4ED, "A1 68 C4 46 02 8B 08 8B 51 20 50 FF D2 A1 68 C4 46 02 8B 56 68 8B 08 6A 06 52 50 8B 41 34 FF D0", "",
     "DirectInput mouse cooperative level (NONEXCLUSIVE|FOREGROUND)", -1, 0},
    {0x158E87C, "A1 68 C4 46 02 8B 08 33 DB 53 8D 54 24 ?? 52 8D 54 24 ?? 52 6A 14 50 8B 41 28 FF D0", "1C 24",
     "DirectInput mouse drain GetDeviceData(0x14)", -1, 0},
    {0x158E8E4, "8B 44 24 ?? 8B 3C F0 8B 4C F0 04 8B C7 2B 83 84 01 00 00", "14",
     "mouse X record time stamp delta (viewport+0x184)", -1, 0},
    {0x158E97D,
     "8B 6D 00 89 44 24 ?? DB 44 24 ?? 6A 00 85 C0 7D 06 D8 05 50 F2 A8 01 D8 0D A4 11 A9 01 A1 C8 B2 43 02 83 EC 08 "
     "F3 0F 2A C1 8B 0D CC B2 43 02 D9 5C 24 04 F3 0F 11 04 24 51 50 8B C5 8B 6C 24 ?? 6A 00 52 8B 50 18 8B CD FF D2",
     "18 18 34", "mouse X InputAxis(MouseX, counts, dt, bGamepad=0)", -1, 0},
    {0x158EA1C, "8B 44 24 ?? 8B 3C F0 8B 4C F0 04 8B C7 2B 83 88 01 00 00", "14",
     "mouse Y record time stamp delta (viewport+0x188)", -1, 0},
    {0x158EA41,
     "8B 6D 00 89 44 24 ?? DB 44 24 ?? 6A 00 85 C0 7D 06 D8 05 50 F2 A8 01 D8 0D A4 11 A9 01 A1 D4 B2 43 02 83 EC 08 "
     "F3 0F 2A C1 8B 0D D0 B2 43 02 D9 5C 24 04 F3 0F 11 04 24 50 51 8B C5 8B 6C 24 ?? 6A 00 52 8B 50 18 8B CD FF D2",
     "18 18 34", "mouse Y InputAxis(MouseY, counts, dt, bGamepad=0)", -1, 0},
    {0x12454D2, "50 6A 00 68 80 0E 24 01 56 C7 00 00 00 00 00 FF 15 2C 30 A7 01", "",
     "game's own EasyHook detour install on User32!GetCursorPos", -1, 0},
    {0x1240E80, "68 14 1B 46 02 FF 15 00 37 A7 01 83 F8 01 75 19", "",
     "GetCursorPos detour handler (caches the point)", -1, 0},
    {0x5AA4E1, "A1 54 B9 42 02 8B 34 B0", "", "FName::ToString: GNames.Data[Index]", -1, 0},
    {0x5AA53D, "F6 46 08 01 74 05 8D 46 10 EB 1B 83 C6 10", "", "FName::ToString: FNameEntry flags +0x08, text +0x10", -1, 0},
    {0x5AA9F7, "8B 46 24 85 C0 74 08 8B F0 85 F6 75 F3", "", "UObject::GetOutermost: Outer at +0x24", -1, 0},
    {0x5B187F, "A1 84 B9 42 02 83 3C B8 00", "", "GObjObjects(InIndex)==NULL check", -1, 0},
    {0x5CAAFD, "A1 88 B9 42 02 3B F0", "", "FObjectIterator: GObjObjects.Num() bound", -1, 0},
    {0x1E50760, "00 EC B4 00", "", "vtable QRInput/ZBInput +0x148 = UPlayerInput axis accumulate", 3, 0x01},
    {0xB577A8, "3B 05 C8 B2 43 02 75 35 3B 15 CC B2 43 02", "",
     "UPlayerInput::InputAxis: MouseX check, LastAxisKeyName = Key (+0xF0)", -1, 0},
    {0xB577F6, "89 81 F0 00 00 00 D9 44 24 20 89 91 F4 00 00 00", "",
     "UPlayerInput::InputAxis: LastAxisKeyName store before the bindings run", -1, 0},
    {0x1E53FF0, "B0 4F EE 00", "", "vtable chase camera +0x130 = updateInput", 3, 0x01},
    {0x1E53FFC, "40 51 EE 00", "", "vtable chase camera +0x13C = GetTweakYaw", 3, 0x01},
    {0x1E54000, "60 75 EE 00", "", "vtable chase camera +0x140 = disguise dutching (yaw delta)", 3, 0x01},
    {0x1E54004, "F0 5A EE 00", "", "vtable chase camera +0x144 = combat rotation (yaw delta)", 3, 0x01},
    {0x1E54010, "40 5E EE 00", "", "vtable chase camera +0x150 = initial rotation (yaw delta)", 3, 0x01},
    {0x1E54014, "60 60 EE 00", "", "vtable chase camera +0x154 = Kismet set yaw", 3, 0x01},
    {0x1E5405C, "D0 69 EE 00", "", "vtable chase camera +0x19C = obstruction rotation speed", 3, 0x01},
    {0xEE8870, "FF D2 DA 86 F4 00 00 00 E8", "", "update: yaw += dutching (fiadd [esi+0xF4] after the call)", -1, 0},
    {0xEE88DD, "FF D0 8D 4C 24 68 51 8D 8E F0 00 00 00 89 86 F4 00 00 00", "",
     "update: yaw = Kismet set yaw (mov [esi+0xF4], eax)", -1, 0},
    {0x1E54018, "20 76 EE 00", "", "vtable chase camera +0x158 = getNewCurvePosition", 3, 0x01},
    {0x1E5401C, "A0 51 EE 00", "", "vtable chase camera +0x15C = getCurveCameraOffset", 3, 0x01},
    {0x1E54020, "20 52 EE 00", "", "vtable chase camera +0x160 = GetCurvePOIOffset", 3, 0x01},
    {0xEE51A0, "8B 91 98 00 00 00 8B 44 24 04 F3 0F 10 8A 08 03 00 00 F3 0F 10 82 0C 03 00 00", "",
     "getCurveCameraOffset: m_settings (+0x98), curve min/max X (+0x308/+0x30C)", 14, 0x00},
    {0xEE5220, "8B 44 24 04 0F 57 C0 8B 89 98 00 00 00 F3 0F 10 89 DC 00 00 00", "",
     "GetCurvePOIOffset: m_settings (+0x98), parameter A (+0xDC)", 17, 0xD8},
    {0x570400, "83 EC 58 A1 00 BA 34 02 33 C4 89 44 24 54 53 8B 5C 24 64 55 56 8B 74 24 68 8B 46 10 8B A8 8C 00 00 00", "",
     "UObject::ProcessInternal: Stack.Node (+0x10) function flags", 4, 0x04},
    {0x57A901, "51 8D 55 A8 52 8B CB E8 F3 5A FF FF", "",
     "UObject::CallFunction: script function -> ProcessInternal(NewStack, Result)", 0, 0x50},
    {0x576A9C, "52 8D 45 9C 50 C7 45 FC 01 00 00 00 E8 53 99 FF FF", "",
     "UObject::ProcessEvent: ProcessInternal(Stack, Parms + ReturnValueOffset)", 8, 0x02},
    {0x575136, "89 5E 10 89 46 14", "", "FFrame ctor: Node +0x10, Object +0x14", -1, 0},
    {0x575178, "89 46 20 89 4E 18 89 56 1C", "", "FFrame ctor: PreviousFrame +0x20, Code +0x18, Locals +0x1C", -1, 0},
};

// A row's pattern as parsed bytes, where wildcard[i] marks a position taken from the fill list;
// only the first count entries are meaningful, and ExpandRow keeps count at most 128.
struct RowBytes {
    uint8_t bytes[128];
    bool wildcard[128];
    int count;
};

// Pattern with its wildcards resolved; false on a malformed table row.
bool ExpandRow(const SignatureRow& row, RowBytes* out) {
    // The fill list is parsed into at most 16 bytes; a negative result is treated as a malformed
    // row.
    uint8_t fill[16];
    const int fillCount = ParseHexBytes(row.wildcardFill, fill, sizeof fill);
    if (fillCount < 0) return false;
    int used = 0;
    out->count = 0;
    // Tokens are two characters separated by any number of spaces; a lone trailing character or a
    // 129th byte makes the row malformed.
    for (const char* p = row.pattern; *p;) {
        if (*p == ' ') { ++p; continue; }
        if (!p[1] || out->count >= 128) return false;
        if (p[0] == '?' && p[1] == '?') {
            if (used >= fillCount) return false;
            out->wildcard[out->count] = true;
            out->bytes[out->count++] = fill[used++];
        } else {
            uint8_t b;
            const char token[3] = {p[0], p[1], 0};
            if (ParseHexBytes(token, &b, 1) != 1) return false;
            out->wildcard[out->count] = false;
            out->bytes[out->count++] = b;
        }
        p += 2;
    }
    // A fill list with bytes left over is also malformed, so the wildcard count and the fill count
    // must agree exactly.
    return used == fillCount;
}

// Chooses the byte a corruption touches: the row's own index when it is 0 or more, else the first
// non-wildcard byte, else 0 when every byte is a wildcard. The vtable rows name index 3, which the
// table comment calls the entry's top byte.
int CorruptIndex(const SignatureRow& row, const RowBytes& expanded) {
    if (row.corruptIndex >= 0) return row.corruptIndex;
    for (int i = 0; i < expanded.count; ++i)
        if (!expanded.wildcard[i]) return i;
    return 0;
}

}  // namespace

// Rows that fail to expand are skipped without any report. The others are written whole, wildcard
// positions included, with this install's fill bytes. Where rows overlap, the later row's bytes
// win.
void WriteSignatureRows() {
    for (const SignatureRow& row : Rows) {
        RowBytes expanded;
        if (ExpandRow(row, &expanded)) WriteBytes(row.address, expanded.bytes, static_cast<size_t>(expanded.count));
    }
}

bool GetSignatureRow(int row, SignatureRowInfo* out) {
    // Row numbers 1..SignatureRowCount map to Rows[0..SignatureRowCount-1]; 0, an out-of-range
    // number or a null out gives false.
    if (row < 1 || row > SignatureRowCount || !out) return false;
    const SignatureRow& r = Rows[row - 1];
    *out = SignatureRowInfo{r.address, r.pattern, r.description};
    return true;
}

// Returns true only when every non-wildcard byte at the address equals the pattern, so bytes that
// vary between installs never decide the result. An unbuilt image, a bad row number or a malformed
// row gives false.
bool SignatureRowMatches(int row) {
    if (row < 1 || row > SignatureRowCount || !ImageBuilt()) return false;
    RowBytes expanded;
    if (!ExpandRow(Rows[row - 1], &expanded)) return false;
    const uint32_t address = Rows[row - 1].address;
    for (int i = 0; i < expanded.count; ++i)
        if (!expanded.wildcard[i] && At<uint8_t>(address + i) != expanded.bytes[i]) return false;
    return true;
}

// Pure address arithmetic, with no image read and no ImageBuilt check; 0 signals an invalid or
// malformed row. The first row has no wildcards and no explicit index, so it gives 0x18F44F6 + 0.
uint32_t CorruptedByteAddress(int row) {
    if (row < 1 || row > SignatureRowCount) return 0;
    RowBytes expanded;
    if (!ExpandRow(Rows[row - 1], &expanded)) return 0;
    return Rows[row - 1].address + static_cast<uint32_t>(CorruptIndex(Rows[row - 1], expanded));
}

bool CorruptSignatureRow(int row) {
    if (row < 1 || row > SignatureRowCount || !ImageBuilt()) return false;
    const SignatureRow& r = Rows[row - 1];
    RowBytes expanded;
    if (!ExpandRow(r, &expanded)) return false;
    const int index = CorruptIndex(r, expanded);
    // Without an explicit value, the low bit of the expected byte is flipped, so FF becomes FE.
    // The value comes from the table, not from memory, so a second call writes the same byte again
    // instead of undoing the first.
    const uint8_t value = r.corruptIndex >= 0 ? r.corruptValue : static_cast<uint8_t>(expanded.bytes[index] ^ 0x01);
    // The span stays alive across the store below, so the one-byte write happens inside it.
    WritableSpan span(r.address + static_cast<uint32_t>(index), 1);
    At<uint8_t>(r.address + index) = value;
    return true;
}

// Writes back the expected byte at the index CorruptSignatureRow chose, which is a fill byte if
// that index is a wildcard. It writes even when the row was never corrupted, so repeated calls
// leave the same result.
bool RestoreSignatureRow(int row) {
    if (row < 1 || row > SignatureRowCount || !ImageBuilt()) return false;
    const SignatureRow& r = Rows[row - 1];
    RowBytes expanded;
    if (!ExpandRow(r, &expanded)) return false;
    const int index = CorruptIndex(r, expanded);
    WritableSpan span(r.address + static_cast<uint32_t>(index), 1);
    At<uint8_t>(r.address + index) = expanded.bytes[index];
    return true;
}

}  // namespace standin
