// The verification step run inside an image laid out like the reference build: what it logs and what it
// decides for the intact image, for each single damaged signature row and for foreign headers.
#include <doctest/doctest.h>
#include <windows.h>

#include <cstddef>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "BreakageScope.h"
#include "LogCapture.h"
#include "HostImage.h"
#include "verify/BuildVerification.h"

namespace {

// Read during static initialisation, before any test can have run the verification.
const bool BuildVerifiedAtLoad = BuildVerified.load();

void EnsureReferenceImage() {
    if (!standin::ImageBuilt()) {
        INFO(standin::LastImageError());
        REQUIRE(standin::BuildReferenceImage(standin::ImageOptions{}));
    }
}

// The messages that one run of the verification step adds to the log.
std::vector<std::string> RunLogged(const LogCapture& log, HMODULE exe = nullptr) {
    const size_t before = log.Messages().size();
    RunBuildVerification(exe);
    const std::vector<std::string> all = log.Messages();
    return std::vector<std::string>(all.begin() + static_cast<std::ptrdiff_t>(before), all.end());
}

std::string ExeLine(unsigned long base, unsigned long timeStamp, unsigned long sizeOfImage, unsigned long machine) {
    char text[128];
    snprintf(text, sizeof text, "exe: base=%08lX timestamp=0x%08lX sizeOfImage=0x%08lX machine=0x%04lX", base,
             timeStamp, sizeOfImage, machine);
    return text;
}

const char* const ReferenceLine = "exe: reference build (Steam Prastel Edition, 2013-12-17)";
const char* const UnknownLine = "exe: unknown executable or build: the fix stays off, no game memory is read";
const char* const AllMatchLine = "signatures: all match";
const char* const MismatchLine = "signatures: MISMATCH: the fix stays off (fail closed)";

const char* const OtherBuildText =
    "no other module is involved: the game's .exe differs from the supported build (another build or a changed file)";

// The line that must follow a damaged row's FAIL line, from what the row holds while it is damaged. The
// damage stays inside the game's image, so no other module is named: a slot row tells its value and the
// reference one, a code row its first differing byte.
std::string FoundLineOfDamage(int row) {
    standin::SignatureRowInfo info{};
    REQUIRE(standin::GetSignatureRow(row, &info));
    const uint32_t changed = standin::CorruptedByteAddress(row);
    char text[320];
    if (std::strncmp(info.description, "vtable", 6) == 0) {
        unsigned b0 = 0, b1 = 0, b2 = 0, b3 = 0;
        REQUIRE(sscanf(info.pattern, "%2x %2x %2x %2x", &b0, &b1, &b2, &b3) == 4);
        const unsigned long reference = b0 | b1 << 8 | b2 << 16 | static_cast<unsigned long>(b3) << 24;
        const unsigned long now = *reinterpret_cast<const uint32_t*>(static_cast<uintptr_t>(info.address));
        snprintf(text, sizeof text, "found: the slot holds 0x%08lX instead of 0x%08lX; %s", now, reference,
                 OtherBuildText);
        return text;
    }
    const unsigned now = *reinterpret_cast<const uint8_t*>(static_cast<uintptr_t>(changed));
    unsigned reference = 0;
    const char* token = info.pattern;
    for (uint32_t k = 0; k < changed - info.address; ++k) token += 3;  // "XX " per byte in the stand-in's record
    REQUIRE(sscanf(token, "%2x", &reference) == 1);
    snprintf(text, sizeof text, "found: the bytes differ from the supported build at +%lu (0x%02X where it has 0x%02X); %s",
             static_cast<unsigned long>(changed - info.address), now, reference, OtherBuildText);
    return text;
}

// The full log of a run on the reference header; failedRow 0 means every row matches. The rows come
// from the stand-in's own record of the reference build, not from the table under test.
std::vector<std::string> ExpectedReferenceRun(int failedRow, const std::string& foundLine = "") {
    std::vector<std::string> lines = {ExeLine(0x400000, 0x52B0847E, 0x2346000, 0x14C), ReferenceLine};
    for (int row = 1; row <= standin::SignatureRowCount; ++row) {
        standin::SignatureRowInfo info{};
        REQUIRE(standin::GetSignatureRow(row, &info));
        char text[256];
        snprintf(text, sizeof text, "signature %-4s 0x%08lX %s", row == failedRow ? "FAIL" : "ok",
                 static_cast<unsigned long>(info.address), info.description);
        lines.push_back(text);
        if (row == failedRow) lines.push_back(foundLine);
    }
    lines.push_back(failedRow == 0 ? AllMatchLine : MismatchLine);
    return lines;
}

}  // namespace

TEST_CASE("verification: the reference image passes the header and every signature row") {
    CHECK_FALSE(BuildVerifiedAtLoad);
    EnsureReferenceImage();
    LogCapture log;

    CHECK(RunLogged(log) == ExpectedReferenceRun(0));
    CHECK(ExeVerified.load());
    CHECK(SignaturesVerified.load());
    CHECK(BuildVerified.load());
}

TEST_CASE("verification: any single damaged row fails closed and is named") {
    EnsureReferenceImage();
    LogCapture log;

    for (int row = 1; row <= standin::SignatureRowCount; ++row) {
        CAPTURE(row);
        INFO(standin::LastImageError());
        breakage::CorruptedRow corrupted(row);
        REQUIRE(corrupted.Applied());
        const std::vector<std::string> lines = RunLogged(log);
        const std::string foundLine = FoundLineOfDamage(row);
        REQUIRE(corrupted.Restore());

        CHECK(lines == ExpectedReferenceRun(row, foundLine));
        CHECK(ExeVerified.load());
        CHECK_FALSE(SignaturesVerified.load());
        CHECK_FALSE(BuildVerified.load());
    }

    // Nothing sticks from a failed run: the restored image passes again.
    CHECK(RunLogged(log) == ExpectedReferenceRun(0));
    CHECK(BuildVerified.load());
}

TEST_CASE("verification: a header of another build is rejected before any signature is read") {
    EnsureReferenceImage();
    LogCapture log;

    SUBCASE("one header field differs from the reference build") {
        struct Variant {
            const char* name;
            standin::HeaderField field;
            unsigned long value;
            unsigned long timeStamp, sizeOfImage, machine;  // what the exe line then shows
        };
        const Variant variants[] = {
            {"SizeOfImage", standin::HeaderField::SizeOfImage, 0x2347000, 0x52B0847E, 0x2347000, 0x14C},
            {"TimeDateStamp", standin::HeaderField::TimeDateStamp, 0x52B0847F, 0x52B0847F, 0x2346000, 0x14C},
            {"Machine", standin::HeaderField::Machine, 0x8664, 0x52B0847E, 0x2346000, 0x8664},
        };
        for (const Variant& v : variants) {
            CAPTURE(v.name);
            RunBuildVerification();  // a verified build first: the rejection must also close it again
            REQUIRE(BuildVerified.load());

            breakage::ChangedHeader header;
            REQUIRE(header.Set(v.field, v.value));
            const std::vector<std::string> lines = RunLogged(log);
            REQUIRE(header.Restore());

            const std::vector<std::string> expected = {ExeLine(0x400000, v.timeStamp, v.sizeOfImage, v.machine),
                                                       UnknownLine};
            CHECK(lines == expected);
            CHECK_FALSE(ExeVerified.load());
            CHECK_FALSE(SignaturesVerified.load());
            CHECK_FALSE(BuildVerified.load());
        }
    }

    SUBCASE("the reference header at another base, and headers that are no executable") {
        // A copy of the real header page: everything matches except where it lies.
        std::vector<unsigned char> copy(0x1000);
        memcpy(copy.data(), reinterpret_cast<const void*>(GetModuleHandleW(nullptr)), copy.size());
        const unsigned long copyBase = AddressValue(copy.data());

        const std::vector<std::string> movedLines = {ExeLine(copyBase, 0x52B0847E, 0x2346000, 0x14C), UnknownLine};
        CHECK(RunLogged(log, reinterpret_cast<HMODULE>(copy.data())) == movedLines);
        CHECK_FALSE(BuildVerified.load());

        // Without "PE\0\0" at the offset that the DOS header names, or without "MZ", no line about the
        // header is written at all.
        const std::vector<std::string> silentReject = {UnknownLine};
        std::vector<unsigned char> noPe = copy;
        const DWORD ntOffset = *reinterpret_cast<const DWORD*>(&noPe[0x3C]);
        REQUIRE(ntOffset < noPe.size());
        noPe[ntOffset + 1] = 'X';
        CHECK(RunLogged(log, reinterpret_cast<HMODULE>(noPe.data())) == silentReject);

        std::vector<unsigned char> noMz = copy;
        noMz[0] = 'X';
        CHECK(RunLogged(log, reinterpret_cast<HMODULE>(noMz.data())) == silentReject);
        CHECK_FALSE(ExeVerified.load());
        CHECK_FALSE(BuildVerified.load());
    }
}
