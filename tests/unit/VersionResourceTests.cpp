// The built .asi's version resource, read from the file through the system's own version API, as
// Explorer's Properties and mod managers read it.
#include "shell/ProcessState.h"

#include <doctest/doctest.h>
#include <windows.h>

#include <string>
#include <vector>

#include "TestSupport.h"

namespace {

// One string of the US English, Unicode block; empty when it is missing.
std::string VersionString(std::vector<char>& info, const wchar_t* name) {
    // The query selects one value from the string table; a name missing from that table makes
    // VerQueryValueW fail, and an empty string is returned.
    const std::wstring path = std::wstring(L"\\StringFileInfo\\040904B0\\") + name;
    void* value = nullptr;
    UINT length = 0;
    // A zero length also counts as missing, so a value that is present but empty comes back empty
    // and fails the comparison.
    if (!VerQueryValueW(info.data(), path.c_str(), &value, &length) || length == 0) return std::string();
    return WideToUtf8Text(static_cast<const wchar_t*>(value));
}

}  // namespace

TEST_CASE("the built .asi carries its version, description, licence and file name") {
    const std::wstring asi = WindowsPath(ORVANE_ASI_PATH);
    DWORD ignored = 0;
    // A size of zero means the file has no version resource or could not be read.
    const DWORD size = GetFileVersionInfoSizeW(asi.c_str(), &ignored);
    REQUIRE(size > 0);
    std::vector<char> info(size);
    REQUIRE(GetFileVersionInfoW(asi.c_str(), 0, size, info.data()));

    VS_FIXEDFILEINFO* fixed = nullptr;
    UINT fixedLength = 0;
    // The root path "\\" yields the fixed block, which points into info; the length check below
    // guards against a short block.
    REQUIRE(VerQueryValueW(info.data(), L"\\", reinterpret_cast<void**>(&fixed), &fixedLength));
    REQUIRE(fixedLength >= sizeof(VS_FIXEDFILEINFO));
    CHECK(fixed->dwSignature == VS_FFI_SIGNATURE);
    CHECK(fixed->dwFileType == VFT_DLL);
    char numeric[64];
    // Only major, minor and build are compared, so 1.2.3 is stored as MS 0x00010002 and LS
    // 0x00030000, and the fourth part must be zero.
    snprintf(numeric, sizeof numeric, "%u.%u.%u", HIWORD(fixed->dwFileVersionMS), LOWORD(fixed->dwFileVersionMS),
             HIWORD(fixed->dwFileVersionLS));
    CHECK(std::string(numeric) == PluginVersion);
    CHECK(LOWORD(fixed->dwFileVersionLS) == 0);
    // The product version must equal the file version in both halves.
    CHECK(fixed->dwProductVersionMS == fixed->dwFileVersionMS);
    CHECK(fixed->dwProductVersionLS == fixed->dwFileVersionLS);

    const struct {
        const wchar_t* name;
        std::string value;
    } strings[] = {
        {L"FileVersion", PluginVersion},
        {L"ProductVersion", PluginVersion},
        {L"ProductName", "OrvaneRawMouseFix"},
        {L"FileDescription", "OrvaneRawMouseFix: raw mouse camera plug-in (ASI)"},
        {L"OriginalFilename", "OrvaneRawMouseFix.asi"},
        {L"LegalCopyright", "Copyright (c) 2026 The OrvaneRawMouseFix developers; MIT License"},
    };
    for (const auto& s : strings) {
        // CAPTURE labels any failing CHECK with the entry's name, while MESSAGE logs the value
        // found whether or not it matched.
        CAPTURE(WideToUtf8Text(s.name));
        CHECK(VersionString(info, s.name) == s.value);
        MESSAGE(WideToUtf8Text(s.name) << ": " << VersionString(info, s.name));
    }
}
