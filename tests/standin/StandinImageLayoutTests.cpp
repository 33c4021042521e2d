// The stand-in image at the byte level: header, signature rows, tables, hostile-table options.
#include <windows.h>

#include <cstring>
#include <memory>
#include <string>
#include <unordered_set>
#include <vector>

#include "BreakageScope.h"
#include "StandinImageShared.h"

using namespace standin;

namespace {

// Byte-for-byte pattern check, written apart from the library's own matcher.
bool RowBytesMatch(const SignatureRowInfo& row) {
    // Walks two-character tokens separated by spaces: a token starting with '?' matches any byte,
    // and any other is parsed as hex and compared with the host byte at address + k. An empty
    // pattern does not match.
    uint32_t k = 0;
    for (const char* p = row.pattern; *p;) {
        if (*p == ' ') { ++p; continue; }
        if (p[0] != '?') {
            const unsigned value = static_cast<unsigned>(std::stoul(std::string(p, 2), nullptr, 16));
            if (HostAt<uint8_t>(row.address + k) != value) return false;
        }
        ++k;
        p += 2;
    }
    return k > 0;
}

uint32_t PatternLength(const SignatureRowInfo& row) {
    uint32_t k = 0;
    for (const char* p = row.pattern; *p; ++p)
        if (*p != ' ') { ++k; ++p; }
    return k;
}

IMAGE_NT_HEADERS32* OwnHeaders() {
    const auto base = reinterpret_cast<uint8_t*>(GetModuleHandleW(nullptr));
    // The word at 0x3C of the DOS header gives the offset of the NT headers from the module base.
    return reinterpret_cast<IMAGE_NT_HEADERS32*>(base + *reinterpret_cast<int32_t*>(base + 0x3C));
}

std::string NameText(int32_t index) {
    // The name table's data pointer: one 4-byte entry pointer per name index.
    const uint32_t data = HostAt<uint32_t>(0x242B954);
    const uint32_t entry = HostAt<uint32_t>(data + static_cast<uint32_t>(index) * 4);
    // A null entry reads as the empty string.
    if (!entry) return "";
    std::string text;
    // Bit 0 of the entry's word at +0x08 marks wide text, and wide characters above 0x7F become
    // '?'; both kinds of text start at +0x10.
    if (HostAt<uint32_t>(entry + 0x08) & 1) {
        for (const uint16_t* w = reinterpret_cast<const uint16_t*>(static_cast<uintptr_t>(entry + 0x10)); *w; ++w)
            text += *w < 0x80 ? static_cast<char>(*w) : '?';
    } else {
        text = reinterpret_cast<const char*>(static_cast<uintptr_t>(entry + 0x10));
    }
    return text;
}

std::string ObjectNameText(uint32_t object) { return NameText(HostAt<int32_t>(object + ObjectNameOffset)); }

DWORD ProtectionAt(uint32_t address) {
    MEMORY_BASIC_INFORMATION info{};
    // info starts zeroed, so a failed query also returns 0; the slot-array case expects 0 for the
    // page past the array.
    VirtualQuery(reinterpret_cast<void*>(static_cast<uintptr_t>(address)), &info, sizeof info);
    return info.Protect;
}

}  // namespace

TEST_CASE("stand-in image: the process carries the reference header and a writable host range") {
    RequireStandinImage();
    const IMAGE_NT_HEADERS32* nt = OwnHeaders();
    // The host addresses used throughout only hold if the test program itself loads at 0x400000.
    CHECK(reinterpret_cast<uintptr_t>(GetModuleHandleW(nullptr)) == 0x400000);
    // 0x14C is the i386 machine value.
    CHECK(nt->FileHeader.Machine == 0x14C);
    CHECK(nt->FileHeader.TimeDateStamp == 0x52B0847Eu);
    CHECK(nt->OptionalHeader.SizeOfImage == 0x2346000u);
    // The image is built once per process, so a second build is refused.
    CHECK(BuildReferenceImage(ImageOptions{}) == false);   // once per process

    SUBCASE("header variants change the in-memory header and restore it") {
        // ChangedHeader keeps the original fields, and Restore puts all three back.
        breakage::ChangedHeader header;
        CHECK(header.Set(HeaderField::SizeOfImage, 0x2347000));
        CHECK(header.Set(HeaderField::TimeDateStamp, 0x52B0847F));
        CHECK(header.Set(HeaderField::Machine, 0x8664));
        CHECK(nt->OptionalHeader.SizeOfImage == 0x2347000u);
        CHECK(nt->FileHeader.TimeDateStamp == 0x52B0847Fu);
        CHECK(nt->FileHeader.Machine == 0x8664);
        CHECK(header.Restore());
        CHECK(nt->OptionalHeader.SizeOfImage == 0x2346000u);
        CHECK(nt->FileHeader.TimeDateStamp == 0x52B0847Eu);
        CHECK(nt->FileHeader.Machine == 0x14C);
    }
}

TEST_CASE("stand-in image: every signature row matches, and a corrupted row differs in exactly one byte") {
    RequireStandinImage();
    // Rows are numbered from 1; row 0 and row 37 are refused at the end.
    for (int row = 1; row <= SignatureRowCount; ++row) {
        SignatureRowInfo info{};
        REQUIRE(GetSignatureRow(row, &info));
        CAPTURE(row);
        CHECK(RowBytesMatch(info));
        CHECK(SignatureRowMatches(row));

        const uint32_t length = PatternLength(info);
        // The saved copy holds 128 bytes, so each row's pattern must stay within 128 tokens.
        uint8_t before[128];
        std::memcpy(before, reinterpret_cast<const void*>(static_cast<uintptr_t>(info.address)), length);
        breakage::CorruptedRow corrupted(row);
        REQUIRE(corrupted.Applied());
        int changed = 0;
        uint32_t changedAt = 0;
        for (uint32_t i = 0; i < length; ++i)
            if (HostAt<uint8_t>(info.address + i) != before[i]) { ++changed; changedAt = info.address + i; }
        CHECK(changed == 1);
        CHECK(changedAt == CorruptedByteAddress(row));
        CHECK_FALSE(RowBytesMatch(info));
        CHECK_FALSE(SignatureRowMatches(row));
        // The engine keeps running on a corrupted build: every slot, prologue and call site still works.
        FrameInput chase;
        chase.mouseX = 2;
        EngineFrame(chase);
        FrameInput aim;
        aim.aiming = true;
        aim.aimBothPaths = true;
        EngineFrame(aim);
        REQUIRE(corrupted.Restore());
        // Restore must give back every original byte of the pattern.
        CHECK(std::memcmp(before, reinterpret_cast<const void*>(static_cast<uintptr_t>(info.address)), length) == 0);
        CHECK(RowBytesMatch(info));
    }
    CHECK_FALSE(breakage::CorruptedRow(0).Applied());
    CHECK_FALSE(breakage::CorruptedRow(37).Applied());
}

TEST_CASE("stand-in image: engine tables hold the names and objects a running game has") {
    RequireStandinImage();
    const HostObjects o = GetHostObjects();
    // The bounds checked here sit just inside the damage values used below: 1000 and 2000000
    // names, 999 objects.
    const int32_t nameCount = HostAt<int32_t>(0x242B958);
    const int32_t slotCount = HostAt<int32_t>(0x242B988);
    CHECK(nameCount > 1000);
    CHECK(nameCount < 2000000);
    CHECK(slotCount >= 1000);

    CHECK(NameText(HostAt<int32_t>(0x243B2C8)) == "MouseX");
    CHECK(NameText(HostAt<int32_t>(0x243B2D0)) == "MouseY");
    // The word after the MouseX index, its number part, is 0.
    CHECK(HostAt<int32_t>(0x243B2CC) == 0);
    CHECK(NameText(o.nameIndexUpdate) == "Update");
    CHECK(NameText(o.nameIndexAimer[0]) == "ZBHijackAimer");
    CHECK(NameText(o.nameIndexAimer[1]) == "DLC1HijackAimer");
    CHECK(NameText(o.nameIndexTakedown) == "ZBMovementType_Tobrin_Takedown");

    SUBCASE("the objects the engine plays with sit where their fields say") {
        // An object's first word is its table: the input object points at the input table and each
        // chase camera at the chase table.
        CHECK(HostAt<uint32_t>(o.playerInput) == 0x1E50618);
        CHECK(HostAt<uint32_t>(o.playerInput + 0x24) == o.playerController);
        CHECK(HostAt<float>(o.playerController + 0x6EC) == 1.0f);
        for (int i = 0; i < 2; ++i) {
            CHECK(HostAt<uint32_t>(o.chaseCamera[i]) == 0x1E53EC0);
            CHECK(HostAt<uint32_t>(o.chaseCamera[i] + 0x98) == o.chaseSettings[i]);
            CHECK(HostAt<uint32_t>(o.aimer[i] + 0x74) != 0);
            CHECK(HostAt<uint32_t>(o.aimer[i] + 0x88) == o.aimerLimits[i]);
            CHECK(HostAt<uint32_t>(o.aimer[i] + 0x94) == o.aimerView[i]);
            CHECK(HostAt<uint32_t>(o.aimer[i] + ObjectClassOffset) == o.aimerClass[i]);
            CHECK(HostAt<uint32_t>(o.updateFunction[i] + ObjectOuterOffset) == o.aimerClass[i]);
            CHECK(ObjectNameText(o.updateFunction[i]) == "Update");
        }
        // Class is its own class.
        CHECK(HostAt<uint32_t>(o.classClass + ObjectClassOffset) == o.classClass);
        CHECK(ObjectNameText(o.classClass) == "Class");
    }

    SUBCASE("almost every object's class is named and its class's class is 'Class'") {
        const uint32_t slots = HostAt<uint32_t>(0x242B984);
        int objects = 0;
        int classOfClass = 0;
        int empty = 0;
        for (int32_t i = 0; i < slotCount; ++i) {
            const uint32_t object = HostAt<uint32_t>(slots + static_cast<uint32_t>(i) * 4);
            // Null slots are counted, and at least one must exist.
            if (!object) { ++empty; continue; }
            ++objects;
            const uint32_t cls = HostAt<uint32_t>(object + ObjectClassOffset);
            // An object with a null class pointer does not add to the class-of-class tally.
            if (cls && ObjectNameText(HostAt<uint32_t>(cls + ObjectClassOffset)) == "Class") ++classOfClass;
        }
        CHECK(empty > 0);
        // Nine in ten objects is the bar: 90 passing objects out of 100 is just enough.
        CHECK(classOfClass * 10 >= objects * 9);
    }

    SUBCASE("only the FName place and the class place score like a layout") {
        const uint32_t slots = HostAt<uint32_t>(0x242B984);
        std::vector<uint32_t> objects;
        for (int32_t i = 0; i < slotCount; ++i)
            if (const uint32_t object = HostAt<uint32_t>(slots + static_cast<uint32_t>(i) * 4)) objects.push_back(object);
        std::unordered_set<uint32_t> known(objects.begin(), objects.end());
        int bestName = 0, bestClass = 0;
        uint32_t bestNameAt = 0, bestClassAt = 0;
        std::vector<int> nameScores, classScores;
        // Tries the 13 word offsets from 0x18 to 0x48.
        for (uint32_t o = 0x18; o <= 0x48; o += 4) {
            int name = 0, cls = 0;
            for (uint32_t object : objects) {
                const int32_t index = HostAt<int32_t>(object + o);
                // An offset scores as the name place when its word is a valid name index and the
                // next word, its number, is at most 999999; offsets past 0x40 are not scored.
                name += o <= 0x40 && index >= 0 && index < nameCount && HostAt<uint32_t>(object + o + 4) <= 999999u;
                // An offset scores as the class place when its word is a known object; 0x24 is
                // left out because it is the word the looping-Outer case follows as Outer, and it
                // points at objects too.
                cls += o != 0x24 && known.count(HostAt<uint32_t>(object + o)) != 0;
            }
            nameScores.push_back(name);
            classScores.push_back(cls);
            if (name > bestName) { bestName = name; bestNameAt = o; }
            if (cls > bestClass) { bestClass = cls; bestClassAt = o; }
        }
        CHECK(bestNameAt == ObjectNameOffset);
        CHECK(bestClassAt == ObjectClassOffset);
        // The real name place must score every object.
        CHECK(bestName == static_cast<int>(objects.size()));
        for (size_t i = 0; i < nameScores.size(); ++i)
            if (0x18 + i * 4 != ObjectNameOffset) CHECK(nameScores[i] * 20 < bestName * 19);
    }

    SUBCASE("narrow and wide entries both occur") {
        int wide = 0;
        const uint32_t data = HostAt<uint32_t>(0x242B954);
        for (int32_t i = 0; i < nameCount; ++i) {
            const uint32_t entry = HostAt<uint32_t>(data + static_cast<uint32_t>(i) * 4);
            if (entry && (HostAt<uint32_t>(entry + 0x08) & 1)) ++wide;
        }
        // At least one entry is wide, and not all of them are.
        CHECK(wide >= 1);
        CHECK(wide < nameCount);
    }
}

TEST_CASE("stand-in image: hostile table options do what they say and are undone") {
    RequireStandinImage();
    const uint32_t namesData = HostAt<uint32_t>(0x242B954);
    const int32_t nameCount = HostAt<int32_t>(0x242B958);
    const int32_t slotCount = HostAt<int32_t>(0x242B988);

    const struct {
        TableDamage damage;
        uint32_t address;   // a header word it changes (0: none)
        uint32_t value;
    } headers[] = {
        {TableDamage::NamesDataNull, 0x242B954, 0},
        {TableDamage::NamesCountTooSmall, 0x242B958, 1000},
        {TableDamage::NamesCountTooLarge, 0x242B958, 2000000},
        {TableDamage::ObjectsCountTooSmall, 0x242B988, 999},
        {TableDamage::ObjectsCountTooLarge, 0x242B988, 4000001},
        {TableDamage::UnreadableObjectSlots, 0x242B988, 4000000},
    };
    for (const auto& c : headers) {
        CAPTURE(static_cast<int>(c.damage));
        breakage::DamagedTables damaged;
        REQUIRE(damaged.Damage(c.damage));
        // Each damage writes its value into one header word, and after Restore all three header
        // words must be back.
        CHECK(HostAt<uint32_t>(c.address) == c.value);
        damaged.Restore();
        CHECK(HostAt<uint32_t>(0x242B954) == namesData);
        CHECK(HostAt<int32_t>(0x242B958) == nameCount);
        CHECK(HostAt<int32_t>(0x242B988) == slotCount);
    }

    SUBCASE("the slot array really ends where the true count says") {
        const uint32_t slots = HostAt<uint32_t>(0x242B984);
        // Rounds the end of the slot array up to a page boundary: with slots at 0x10000000 and
        // 1000 slots, the end 0x10000FA0 becomes 0x10001000.
        const uint32_t end = (slots + static_cast<uint32_t>(slotCount) * 4 + 0xFFF) & ~0xFFFu;
        CHECK(ProtectionAt(end - 4) != 0);  // the last slot is committed
        CHECK(ProtectionAt(end) == 0);      // the page after it is reserved, not committed
    }

    SUBCASE("null and garbage entries, unreadable pages") {
        auto countNull = [&] {
            int n = 0;
            // Counts the null entries in the name data array.
            for (int32_t i = 0; i < nameCount; ++i) n += HostAt<uint32_t>(namesData + static_cast<uint32_t>(i) * 4) == 0;
            return n;
        };
        const int nullBefore = countNull();
        breakage::DamagedTables damaged;
        REQUIRE(damaged.Damage(TableDamage::NullNameEntries));
        CHECK(countNull() > nullBefore + 100);
        // Damage calls add up within one scope, and a single Restore undoes them all.
        REQUIRE(damaged.Damage(TableDamage::GarbageNameEntries));
        int garbage = 0;
        for (int32_t i = 0; i < nameCount; ++i) {
            const uint32_t entry = HostAt<uint32_t>(namesData + static_cast<uint32_t>(i) * 4);
            // Counts the three garbage values the damage writes into entries.
            garbage += entry == 0x0000BEEF || entry == 0xDEAD0000 || entry == 0xFFFF1000;
        }
        CHECK(garbage > 50);
        REQUIRE(damaged.Damage(TableDamage::UnreadableNamesPage));
        REQUIRE(damaged.Damage(TableDamage::UnreadableNameEntry));
        REQUIRE(damaged.Damage(TableDamage::UnreadableObject));
        int unreadablePages = 0;
        // Walks the name data array page by page; exactly one page may be unreadable.
        for (uint32_t page = namesData; page < namesData + static_cast<uint32_t>(nameCount) * 4; page += 0x1000)
            unreadablePages += ProtectionAt(page) == PAGE_NOACCESS;
        CHECK(unreadablePages == 1);
        // The wanted names stay readable whatever is damaged.
        const HostObjects o = GetHostObjects();
        // Even with all of this damage applied, the aimer's name entry stays readable.
        CHECK(NameText(o.nameIndexAimer[1]) == "DLC1HijackAimer");
        damaged.Restore();
        CHECK(countNull() == nullBefore);
        // After Restore every page of the array is read-write again.
        for (uint32_t page = namesData; page < namesData + static_cast<uint32_t>(nameCount) * 4; page += 0x1000)
            CHECK(ProtectionAt(page) == PAGE_READWRITE);
    }

    SUBCASE("a looping Outer chain") {
        breakage::DamagedTables damaged;
        REQUIRE(damaged.Damage(TableDamage::LoopingOuter));
        const uint32_t slots = HostAt<uint32_t>(0x242B984);
        bool loop = false;
        for (int32_t i = 0; i < slotCount && !loop; ++i) {
            const uint32_t object = HostAt<uint32_t>(slots + static_cast<uint32_t>(i) * 4);
            // Skips null and unreadable objects before reading the word at +0x24.
            if (!object || ProtectionAt(object) == PAGE_NOACCESS) continue;
            const uint32_t outer = HostAt<uint32_t>(object + 0x24);
            // A loop means an object whose Outer's Outer is the object itself.
            loop = outer && ProtectionAt(outer) != PAGE_NOACCESS && HostAt<uint32_t>(outer + 0x24) == object;
        }
        CHECK(loop);
    }
}

// The page's protection now; a written image page reads back as read-write (not write-copy).
DWORD ProtectionNow(uint32_t address) {
    MEMORY_BASIC_INFORMATION info{};
    if (!VirtualQuery(reinterpret_cast<void*>(static_cast<uintptr_t>(address)), &info, sizeof info)) return 0;
    // Keeping only the low byte drops modifier flags such as PAGE_GUARD; a failed query gives 0.
    const DWORD protection = info.Protect & 0xFF;
    return protection == PAGE_WRITECOPY ? PAGE_READWRITE : protection;
}

TEST_CASE("stand-in image: host pages carry the protections of the reference build's sections") {
    RequireStandinImage();
    REQUIRE(HostProtectionsOn());
    struct Case {
        uint32_t address;
        DWORD protection;
        const char* what;
    };
    const Case cases[] = {
        {0x570400, PAGE_EXECUTE_READ, "ProcessInternal (code)"},
        {0x57A908, PAGE_EXECUTE_READ, "the CallFunction call site (code)"},
        {0xB4EC00, PAGE_EXECUTE_READ, "axis accumulate (code, above the free window)"},
        {0x1000000, PAGE_EXECUTE_READ, "the filler functions (code)"},
        {0x1A7302C, PAGE_READONLY, "the import table"},
        {0x1E50618 + 0x148, PAGE_READONLY, "the player-input table's slot +0x148"},
        {0x1E53EC0 + 0x13C, PAGE_READONLY, "the chase camera table's slot +0x13C"},
        {0x1EE5140, PAGE_EXECUTE_READ, "the mirror of GetTweakYaw (code among the read-only data)"},
        {0x234BA00, PAGE_READWRITE, "the security cookie (data)"},
        {0x242B954, PAGE_READWRITE, "GNames (data)"},
        {0x246C468, PAGE_READWRITE, "the DirectInput mouse pointer (data)"},
        {0x2745FFC, PAGE_READWRITE, "the image's last word"},
    };
    for (const Case& c : cases) {
        CAPTURE(std::string(c.what));
        CHECK(ProtectionNow(c.address) == c.protection);
        CHECK(ReferenceProtection(c.address) == c.protection);
    }
    // The test program's own sections in the free window keep the linker's protections.
    CHECK(ReferenceProtection(static_cast<uint32_t>(reinterpret_cast<uintptr_t>(&RequireStandinImage))) == 0);

    // The stand-in's own changes to code and tables (breakage, another plug-in) put the protection back.
    {
        // All rows are corrupted at once and then restored, and foreign hooks are put on and
        // removed; afterwards every page listed must have its protection again.
        std::vector<std::unique_ptr<breakage::CorruptedRow>> corrupted;
        for (int row = 1; row <= SignatureRowCount; ++row) {
            corrupted.push_back(std::make_unique<breakage::CorruptedRow>(row));
            REQUIRE(corrupted.back()->Applied());
        }
        for (auto& row : corrupted) REQUIRE(row->Restore());
    }
    breakage::ForeignHooks foreign;
    REQUIRE(PreHookSlot(0x1E53EC0, 0x13C));
    REQUIRE(PreRedirectCallSite(0x57A908));
    foreign.Remove();
    for (const Case& c : cases) {
        CAPTURE(std::string(c.what));
        CHECK(ProtectionNow(c.address) == c.protection);
    }
}

// A failed REQUIRE leaves its scope by an exception: every breakage scope must undo its change then too,
// or one failed check would leave the image broken for every case after it.
TEST_CASE("breakage scopes undo their change when a failed check leaves the scope") {
    // Each scope is left by a throw after its breakage is applied, so only the destructors,
    // running in reverse order, can undo the changes checked at the end.
    RequireStandinImage();
    struct Stop {};
    const IMAGE_NT_HEADERS32* nt = OwnHeaders();
    const int32_t nameCount = HostAt<int32_t>(0x242B958);
    const uint32_t nameData = HostAt<uint32_t>(0x242B954);
    const uint32_t chaseSlot = HostAt<uint32_t>(0x1E53EC0 + 0x13C);
    try {
        breakage::CorruptedRow row(7);
        breakage::ChangedHeader header;
        breakage::DamagedTables tables;
        breakage::ForeignHooks foreign;
        REQUIRE(row.Applied());
        REQUIRE(header.Set(HeaderField::TimeDateStamp, 0x52B0847F));
        REQUIRE(tables.Damage(TableDamage::NamesCountTooSmall));
        REQUIRE(PreHookSlot(0x1E53EC0, 0x13C));
        REQUIRE_FALSE(SignatureRowMatches(7));
        throw Stop{};
    } catch (const Stop&) {
    }
    // Alone: the damaged tables' own restore would put the name data pointer back as well.
    try {
        // SavedHostWords holds the name data pointer's word and writes it back when the scope is
        // left, here by a throw.
        breakage::SavedHostWords words{0x242B954};
        HostAt<uint32_t>(0x242B954) = nameData + 4;
        throw Stop{};
    } catch (const Stop&) {
    }
    // Every change from both throws must be gone.
    CHECK(SignatureRowMatches(7));
    CHECK(nt->FileHeader.TimeDateStamp == 0x52B0847Eu);
    CHECK(HostAt<int32_t>(0x242B958) == nameCount);
    CHECK(HostAt<uint32_t>(0x242B954) == nameData);
    CHECK(HostAt<uint32_t>(0x1E53EC0 + 0x13C) == chaseSlot);
}
