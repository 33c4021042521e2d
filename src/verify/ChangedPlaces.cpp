#include "verify/ChangedPlaces.h"

#include <windows.h>
#include <cstdio>
#include <cwchar>

#include "shell/Log.h"
#include "shell/ProcessState.h"
#include "verify/HostAddresses.h"
#include "verify/PageProtection.h"
#include "verify/PatternMatch.h"

namespace {

// x86 opcodes a hook writes over code: a relative call or jump (opcode + 32-bit displacement), and an
// indirect call or jump through a pointer cell (0xFF, a ModR/M byte, the cell's 32-bit address).
constexpr unsigned char RelativeCall = 0xE8;
constexpr unsigned char RelativeJump = 0xE9;
constexpr int RelativeLength = 5;
constexpr unsigned char IndirectPrefix = 0xFF;
constexpr unsigned char IndirectCallModRm = 0x15;  // call [address]
constexpr unsigned char IndirectJumpModRm = 0x25;  // jmp [address]
constexpr int IndirectLength = 6;
constexpr int LongestRow = 128;  // bytes; the longest signature row has 74

constexpr const char* OtherBuildText =
    "no other module is involved: the game's .exe differs from the supported build (another build or a changed file)";

// Where an address leads, asked of the system: no byte at the address is read.
enum class Owner {
    Game,         // the game's executable, or nothing at all: the .exe itself differs
    OtherModule,  // another DLL or plug-in of this process
    RunTimeCode,  // executable memory of no module: hook code that a mod or an overlay made at run time
};

struct Destination {
    Owner owner = Owner::Game;
    char file[Utf8Capacity] = {};    // the module's file name, for OtherModule
    char folder[Utf8Capacity] = {};  // and its folder
};

Destination FindDestination(std::uint32_t address) {
    Destination to;
    const auto* pointer = HostPointer<const void*>(address);
    HMODULE module = nullptr;
    if (!GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                            static_cast<LPCWSTR>(pointer), &module)) {
        MEMORY_BASIC_INFORMATION region{};
        if (VirtualQuery(pointer, &region, sizeof region) != 0 && region.State == MEM_COMMIT &&
            AllowsExecute(region.Protect))
            to.owner = Owner::RunTimeCode;
        return to;
    }
    if (module == GetModuleHandleW(nullptr)) return to;
    wchar_t path[PathCapacity] = {};
    const DWORD length = GetModuleFileNameW(module, path, PathCapacity);
    if (length == 0 || length >= PathCapacity) wcscpy(path, L"(a module whose path is unknown)");
    wchar_t* cut = wcsrchr(path, L'\\');
    const wchar_t* file = path;
    if (cut != nullptr) {
        *cut = L'\0';
        file = cut + 1;
    }
    WideToUtf8(file, to.file, sizeof to.file);
    WideToUtf8(cut != nullptr ? path : L"?", to.folder, sizeof to.folder);
    to.owner = Owner::OtherModule;
    return to;
}

bool Foreign(const Destination& to) { return to.owner != Owner::Game; }

// "<what> 0x%08lX, which points into ...": the end of a "found:" line for a foreign destination.
void LogForeignLead(const char* what, std::uint32_t address, const Destination& to) {
    if (to.owner == Owner::OtherModule) {
        LogLine("found: %s 0x%08lX, which points into %s (in %s): another mod changed this first", what,
                static_cast<unsigned long>(address), to.file, to.folder);
        return;
    }
    LogLine("found: %s 0x%08lX, which points into code outside every module (made while the game runs, as hooking "
            "mods and overlays do): another mod or an overlay changed this first",
            what, static_cast<unsigned long>(address));
}

struct CodeLead {
    int at = -1;  // byte offset in the row, -1: none
    const char* what = "";
    std::uint32_t address = 0;
    Destination to;
};

std::uint32_t Word(const unsigned char* bytes) {
    return static_cast<std::uint32_t>(bytes[0]) | static_cast<std::uint32_t>(bytes[1]) << 8 |
           static_cast<std::uint32_t>(bytes[2]) << 16 | static_cast<std::uint32_t>(bytes[3]) << 24;
}

// True when any fixed token of [from, from + length) differs from the bytes: the instruction there is new.
bool Differs(const PatternToken* tokens, const unsigned char* bytes, int from, int length) {
    for (int k = from; k < from + length; ++k)
        if (!tokens[k].any && tokens[k].value != bytes[k]) return true;
    return false;
}

// The first call or jump in the row that the reference build does not have and that leads out of the game.
CodeLead FindCodeLead(const SignatureEntry& row, const PatternToken* tokens, int count, const unsigned char* bytes) {
    CodeLead lead;
    for (int k = 0; k < count; ++k) {
        const bool relative = (bytes[k] == RelativeCall || bytes[k] == RelativeJump) && k + RelativeLength <= count;
        const bool indirect = bytes[k] == IndirectPrefix && k + IndirectLength <= count &&
                              (bytes[k + 1] == IndirectCallModRm || bytes[k + 1] == IndirectJumpModRm);
        if (relative && Differs(tokens, bytes, k, RelativeLength)) {
            lead.address = row.Address + static_cast<std::uint32_t>(k + RelativeLength) + Word(bytes + k + 1);
            lead.what = bytes[k] == RelativeCall ? "a call that leads to" : "a jump that leads to";
        } else if (indirect && Differs(tokens, bytes, k, IndirectLength)) {
            lead.address = Word(bytes + k + 2);  // the pointer cell: its owner is the module that set it up
            lead.what =
                bytes[k + 1] == IndirectCallModRm ? "a call through a pointer at" : "a jump through a pointer at";
        } else {
            continue;
        }
        lead.to = FindDestination(lead.address);
        if (Foreign(lead.to)) {
            lead.at = k;
            return lead;
        }
    }
    return CodeLead{};
}

void LogCodeMismatch(const SignatureEntry& row) {
    PatternToken tokens[LongestRow];
    const int count = DecodePattern(row.Pattern, tokens, LongestRow);
    const auto* bytes = HostPointer<const unsigned char*>(row.Address);
    const int mismatch = PatternMismatchAt(row.Pattern, bytes);
    if (count <= 0 || count > LongestRow || mismatch < 0) return;  // a malformed row: nothing was compared
    const CodeLead lead = FindCodeLead(row, tokens, count, bytes);
    if (lead.at >= 0) {
        char what[96];
        snprintf(what, sizeof what, "at +%d, %s", lead.at, lead.what);
        LogForeignLead(what, lead.address, lead.to);
        return;
    }
    LogLine("found: the bytes differ from the supported build at +%d (0x%02X where it has 0x%02X); %s", mismatch,
            static_cast<unsigned>(bytes[mismatch]), static_cast<unsigned>(tokens[mismatch].value), OtherBuildText);
}

void LogSlotValue(const char* slot, std::uint32_t found, std::uint32_t expected) {
    char what[96];
    snprintf(what, sizeof what, "%s holds", slot);
    const Destination to = FindDestination(found);
    if (Foreign(to)) {
        LogForeignLead(what, found, to);
        return;
    }
    LogLine("found: %s 0x%08lX instead of 0x%08lX; %s", what, static_cast<unsigned long>(found),
            static_cast<unsigned long>(expected), OtherBuildText);
}

}  // namespace

void LogSignatureMismatch(const SignatureEntry& row) {
    if (row.Kind != SignatureKind::Slot) {
        LogCodeMismatch(row);
        return;
    }
    PatternToken tokens[sizeof(std::uint32_t)];
    if (DecodePattern(row.Pattern, tokens, sizeof(std::uint32_t)) != sizeof(std::uint32_t)) return;
    unsigned char expected[sizeof(std::uint32_t)];
    for (size_t k = 0; k < sizeof(std::uint32_t); ++k) expected[k] = tokens[k].value;
    LogSlotValue("the slot", *HostPointer<const std::uint32_t*>(row.Address), Word(expected));
}

void LogRefusedSlot(const char* slotName, std::uint32_t found, std::uint32_t expected) {
    char slot[96];
    snprintf(slot, sizeof slot, "slot %s", slotName);
    LogSlotValue(slot, found, expected);
}

void LogRefusedCall(std::uint32_t site, std::uint8_t opcode, std::uint32_t target, std::uint32_t expectedTarget) {
    char what[96];
    if (opcode == RelativeCall || opcode == RelativeJump) {
        const Destination to = FindDestination(target);
        snprintf(what, sizeof what, "the call at 0x%08lX now leads to", static_cast<unsigned long>(site));
        if (Foreign(to)) {
            LogForeignLead(what, target, to);
            return;
        }
        LogLine("found: %s 0x%08lX instead of 0x%08lX; %s", what, static_cast<unsigned long>(target),
                static_cast<unsigned long>(expectedTarget), OtherBuildText);
        return;
    }
    LogLine("found: the call at 0x%08lX is no call any more (first byte 0x%02X); %s",
            static_cast<unsigned long>(site), static_cast<unsigned>(opcode), OtherBuildText);
}
