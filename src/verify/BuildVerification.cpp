/*
 * Decides whether the host executable is the reference build and records the verdict in three
 * process-wide atomic flags. RunBuildVerification drives the order: it clears the flags, checks
 * the header identity, and runs the signature rows only after the header matched, because those
 * rows read fixed absolute addresses. BuildVerified is stored last, as the conjunction of the two
 * steps. Each step logs its result.
 */
#include "verify/BuildVerification.h"

#include <cstdint>

#include "shell/Log.h"
#include "verify/ChangedPlaces.h"
#include "verify/HostAddresses.h"
#include "verify/PatternMatch.h"
#include "verify/SignatureTable.h"

std::atomic<bool> ExeVerified{false};
std::atomic<bool> SignaturesVerified{false};
std::atomic<bool> BuildVerified{false};

namespace {

constexpr WORD DosSignature = 0x5A4D;        // "MZ"
constexpr DWORD NtSignature = 0x00004550;    // "PE\0\0"
constexpr DWORD NtHeaderOffsetField = 0x3C;  // where the DOS header keeps the NT header's offset

}  // namespace

bool IsReferenceBuild(HMODULE exe) {
    if (exe == nullptr) exe = GetModuleHandleW(nullptr);
    const auto* base = reinterpret_cast<const unsigned char*>(exe);
    if (base == nullptr) return false;
    if (*reinterpret_cast<const WORD*>(base) != DosSignature) return false;

    // The DOS header's field at 0x3C gives the NT header's offset from the image base.
    const DWORD ntOffset = *reinterpret_cast<const DWORD*>(base + NtHeaderOffsetField);
    const auto* nt = reinterpret_cast<const IMAGE_NT_HEADERS32*>(base + ntOffset);
    if (nt->Signature != NtSignature) return false;

    const DWORD timeStamp = nt->FileHeader.TimeDateStamp;
    const DWORD sizeOfImage = nt->OptionalHeader.SizeOfImage;
    const WORD machine = nt->FileHeader.Machine;
    LogLine("exe: base=%08lX timestamp=0x%08lX sizeOfImage=0x%08lX machine=0x%04X", AddressValue(base),
            static_cast<unsigned long>(timeStamp), static_cast<unsigned long>(sizeOfImage),
            static_cast<unsigned>(machine));

    // All four identity fields must match. An image loaded at another base fails even when its
    // timestamp and size match.
    return AddressValue(base) == ReferenceBuild::ImageBase && machine == ReferenceBuild::Machine &&
           timeStamp == ReferenceBuild::TimeDateStamp && sizeOfImage == ReferenceBuild::SizeOfImage;
}

bool VerifySignatures() {
    int failures = 0;
    // The loop never stops early. Every row logs one line, and each failed row adds its "found:"
    // line.
    for (const SignatureEntry& row : SignatureTable) {
        const bool matched = PatternMatches(row.Pattern, HostPointer<const unsigned char*>(row.Address));
        LogLine("signature %-4s 0x%08lX %s", matched ? "ok" : "FAIL", static_cast<unsigned long>(row.Address),
                row.Description);
        if (matched) continue;
        ++failures;
        LogSignatureMismatch(row);  // what is there instead, in words a player can act on
    }
    return failures == 0;
}

void RunBuildVerification(HMODULE exe) {
    // Closed while deciding, so a repeated run never leaves an earlier verdict standing.
    BuildVerified.store(false);
    SignaturesVerified.store(false);

    const bool exeVerified = IsReferenceBuild(exe);
    ExeVerified.store(exeVerified);
    if (exeVerified) {
        LogLine("exe: reference build (Steam Prastel Edition, 2013-12-17)");
        const bool signaturesVerified = VerifySignatures();
        SignaturesVerified.store(signaturesVerified);
        LogLine("signatures: %s", signaturesVerified ? "all match" : "MISMATCH: the fix stays off (fail closed)");
    } else {
        LogLine("exe: unknown executable or build: the fix stays off, no game memory is read");
    }
    // When the header check fails, SignaturesVerified is still false from the reset above, so
    // BuildVerified is false too.
    BuildVerified.store(exeVerified && SignaturesVerified.load());
}
