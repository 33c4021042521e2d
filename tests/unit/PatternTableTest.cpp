#include <doctest/doctest.h>

#include <cstdint>
#include <sstream>
#include <string>
#include <vector>

#include "verify/HostAddresses.h"
#include "verify/PatternMatch.h"
#include "verify/SignatureTable.h"

namespace {

// Pattern bytes of a well-formed row, -1 for a wildcard.
std::vector<int> RowBytes(const SignatureEntry& row) {
    std::vector<int> out;
    std::istringstream in(row.Pattern);
    std::string token;
    while (in >> token) out.push_back(token == "??" ? -1 : std::stoi(token, nullptr, 16));
    return out;
}

const SignatureEntry& Row(int number) { return SignatureTable[number - 1]; }

int LittleEndianAt(const std::vector<int>& bytes, std::size_t at) {
    std::uint32_t value = 0;
    // Bytes go from at + 3 down to at, so the first byte ends up lowest: 78 56 34 12 give
    // 0x12345678. bytes.at throws if fewer than four bytes remain.
    for (int i = 3; i >= 0; --i) {
        // A wildcard makes the value unknown, and -1 keeps it from matching any expected value.
        if (bytes.at(at + i) < 0) return -1;
        value = (value << 8) | static_cast<std::uint32_t>(bytes[at + i]);
    }
    return static_cast<int>(value);
}

bool RowHoldsValue(const SignatureEntry& row, std::uint32_t value) {
    const std::vector<int> bytes = RowBytes(row);
    // at + 4 <= size keeps the window inside the row, so a four-byte row is tried only at offset
    // 0.
    for (std::size_t at = 0; at + 4 <= bytes.size(); ++at) {
        if (LittleEndianAt(bytes, at) == static_cast<int>(value)) return true;
    }
    return false;
}

}  // namespace

TEST_CASE("signature table: rows well-formed, in order, inside the reference image") {
    struct Expected {
        std::uint32_t address;
        int length;
    };
    // The array has SignatureCount entries. If the table grows, the new rows get zero-filled
    // expectations that fail the checks. If it shrinks, this initializer list becomes too long to
    // compile.
    const Expected expected[SignatureCount] = {
        {0x18F44F6, 6}, {0x158D4ED, 32}, {0x158E87C, 28}, {0x158E8E4, 19},  // rows 1-4
        {0x158E97D, 74}, {0x158EA1C, 19}, {0x158EA41, 74}, {0x12454D2, 21},  // rows 5-8
        {0x1240E80, 16}, {0x5AA4E1, 8}, {0x5AA53D, 14}, {0x5AA9F7, 13},      // rows 9-12
        {0x5B187F, 9}, {0x5CAAFD, 7}, {0x1E50760, 4}, {0xB577A8, 14},        // rows 13-16
        {0xB577F6, 16}, {0x1E53FF0, 4}, {0x1E53FFC, 4}, {0x1E54000, 4},      // rows 17-20
        {0x1E54004, 4}, {0x1E54010, 4}, {0x1E54014, 4}, {0x1E5405C, 4},      // rows 21-24
        {0xEE8870, 9}, {0xEE88DD, 19}, {0x1E54018, 4}, {0x1E5401C, 4},       // rows 25-28
        {0x1E54020, 4}, {0xEE51A0, 26}, {0xEE5220, 21}, {0x570400, 34},      // rows 29-32
        {0x57A901, 12}, {0x576A9C, 17}, {0x575136, 6}, {0x575178, 9},        // rows 33-36
    };
    const std::uint32_t imageEnd = ReferenceBuild::ImageBase + ReferenceBuild::SizeOfImage;
    for (std::size_t i = 0; i < SignatureCount; ++i) {
        const SignatureEntry& row = SignatureTable[i];
        CAPTURE(i + 1);
        CAPTURE(row.Description);
        CHECK(row.Address == expected[i].address);
        CHECK(PatternTokenCount(row.Pattern) == expected[i].length);
        CHECK(row.Description[0] != '\0');
        // Rows are read without a guard once the header matched, so each must lie past the header
        // and inside the image.
        CHECK(row.Address >= ReferenceBuild::ImageBase + 0x1000);
        // Address plus token count may reach imageEnd, so the last pattern byte is at imageEnd - 1
        // at most.
        CHECK(row.Address + static_cast<std::uint32_t>(expected[i].length) <= imageEnd);
    }
}

TEST_CASE("signature table agrees with the host address constants") {
    // Each slot row must start exactly at its vtable slot, and its first four bytes, read
    // little-endian, must be the expected function address.
    SUBCASE("virtual-table rows hold the stock functions the fix exchanges or calls") {
        struct Slot {
            int row;
            std::uint32_t slotAddress;
            std::uint32_t stock;
        };
        const Slot slots[] = {
            {15, PlayerInputVtable::Base + PlayerInputVtable::AxisAccumulate, StockFunctionAddress::AxisAccumulate},
            {18, ChaseCameraVtable::Base + ChaseCameraVtable::UpdateInput, StockFunctionAddress::UpdateInput},
            {19, ChaseCameraVtable::Base + ChaseCameraVtable::GetTweakYaw, StockFunctionAddress::GetTweakYaw},
            {20, ChaseCameraVtable::Base + ChaseCameraVtable::DisguiseDutching, StockFunctionAddress::DisguiseDutching},
            {21, ChaseCameraVtable::Base + ChaseCameraVtable::CombatRotation, StockFunctionAddress::CombatRotation},
            {22, ChaseCameraVtable::Base + ChaseCameraVtable::InitialRotation, StockFunctionAddress::InitialRotation},
            {23, ChaseCameraVtable::Base + ChaseCameraVtable::KismetSetYaw, StockFunctionAddress::KismetSetYaw},
            {24, ChaseCameraVtable::Base + ChaseCameraVtable::ObstructionRotationSpeed,
             StockFunctionAddress::ObstructionRotationSpeed},
            {27, ChaseCameraVtable::Base + ChaseCameraVtable::GetNewCurvePosition,
             StockFunctionAddress::GetNewCurvePosition},
            {28, ChaseCameraVtable::Base + ChaseCameraVtable::GetCurveCameraOffset,
             HostFunctionAddress::GetCurveCameraOffset},
            {29, ChaseCameraVtable::Base + ChaseCameraVtable::GetCurvePOIOffset, HostFunctionAddress::GetCurvePOIOffset},
        };
        for (const Slot& s : slots) {
            CAPTURE(s.row);
            CHECK(Row(s.row).Address == s.slotAddress);
            CHECK(LittleEndianAt(RowBytes(Row(s.row)), 0) == static_cast<int>(s.stock));
        }
        // Exactly these rows are explained as slots when they fail; every other row as code.
        for (int row = 1; row <= static_cast<int>(SignatureCount); ++row) {
            CAPTURE(row);
            bool slot = false;
            for (const Slot& s : slots) slot = slot || s.row == row;
            CHECK((Row(row).Kind == SignatureKind::Slot) == slot);
        }
    }

    SUBCASE("call-site rows hold relative calls of ProcessInternal at the redirected addresses") {
        struct Site {
            int row;
            std::uint32_t site;
        };
        const Site sites[] = {{33, ProcessInternalCallSite::CallFunction}, {34, ProcessInternalCallSite::ProcessEvent}};
        for (const Site& s : sites) {
            CAPTURE(s.row);
            const SignatureEntry& row = Row(s.row);
            const std::vector<int> bytes = RowBytes(row);
            REQUIRE(s.site >= row.Address);
            // at is the call's offset within the row. The opcode sits there, and the 32-bit
            // displacement starts at at + 1.
            const std::size_t at = s.site - row.Address;
            REQUIRE(at + ProcessInternalCallSite::CallLength <= bytes.size());
            CHECK(bytes[at] == ProcessInternalCallSite::CallOpcode);
            // A relative call lands after its own instruction plus the displacement. For example,
            // a five-byte call at 0x1000 with displacement 0x20 reaches 0x1025. The unsigned
            // addition wraps, so backward displacements work too.
            const std::uint32_t target = s.site + ProcessInternalCallSite::CallLength +
                                         static_cast<std::uint32_t>(LittleEndianAt(bytes, at + 1));
            CHECK(target == HostFunctionAddress::ProcessInternal);
        }
        // Row 32 guards the start of ProcessInternal itself, the target both call sites must
        // reach.
        CHECK(Row(32).Address == HostFunctionAddress::ProcessInternal);
    }

    SUBCASE("functions called directly start where their rows guard them") {
        // These rows guard the entry points of the functions whose addresses rows 28 and 29 hold
        // in vtable slots.
        CHECK(Row(30).Address == HostFunctionAddress::GetCurveCameraOffset);
        CHECK(Row(31).Address == HostFunctionAddress::GetCurvePOIOffset);
    }

    SUBCASE("engine globals are the ones the guarded host code uses") {
        struct Use {
            int row;
            std::uint32_t global;
        };
        // Each global must appear as four consecutive non-wildcard bytes somewhere in its row;
        // rows 5, 7 and 16 must each hold two.
        const Use uses[] = {
            {2, EngineGlobal::DirectInputMouse},  {3, EngineGlobal::DirectInputMouse},
            {5, EngineGlobal::MouseXNameIndex},   {5, EngineGlobal::MouseXNameNumber},
            {7, EngineGlobal::MouseYNameIndex},   {7, EngineGlobal::MouseYNameNumber},
            {16, EngineGlobal::MouseXNameIndex},  {16, EngineGlobal::MouseXNameNumber},
            {10, EngineGlobal::GNamesData},       {13, EngineGlobal::GObjObjectsData},
            {14, EngineGlobal::GObjObjectsCount},
        };
        for (const Use& u : uses) {
            CAPTURE(u.row);
            CAPTURE(u.global);
            CHECK(RowHoldsValue(Row(u.row), u.global));
        }
    }
}
