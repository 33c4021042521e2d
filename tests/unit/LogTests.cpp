/*
 * Checks the log writer's format and limits through a LogCapture, which collects what LogLine,
 * LogWide and the module listers write. CheckPrefix validates the fixed-width clock, elapsed-time
 * and thread prefix of a raw line and returns where the message begins, while Messages() is
 * compared as message text alone. Cases change the globals LogEnabled and LogFile and put them
 * back before ending.
 */
#include "LogCapture.h"

#include <doctest/doctest.h>
#include <cstdio>
#include <cstring>
#include <string>

namespace {

// "HH:MM:SS.mmm +%9.1f ms [t%5lu] ": checks every fixed position of the prefix and returns its length.
size_t CheckPrefix(const std::string& line) {
    // Indexes up to 33 are read below, so the line must be longer than 34 bytes.
    REQUIRE(line.size() > 34);
    for (int i : {0, 1, 3, 4, 6, 7, 9, 10, 11}) CHECK(isdigit(static_cast<unsigned char>(line[i])));
    CHECK(line[2] == ':');
    CHECK(line[5] == ':');
    CHECK(line[8] == '.');
    CHECK(line.compare(12, 2, " +") == 0);
    // %9.1f fills positions 14 to 22, so its point is at 14 + 7 = 21 with one digit after it.
    CHECK(line[14 + 7] == '.');  // nine places, one decimal
    CHECK(line.compare(23, 5, " ms [") == 0);
    CHECK(line[28] == 't');
    // The search starts at 29, just after 't'; with at least five id places, close is at least 34
    // and the message starts at 36 or later.
    const size_t close = line.find("] ", 29);
    REQUIRE(close != std::string::npos);
    CHECK(close - 29 >= 5);  // thread id right-aligned in five places, never cut
    return close + 2;
}

}  // namespace

TEST_CASE("LogLine cuts a long message so the whole line with CR LF is 2047 bytes") {
    LogCapture log;
    const std::string message(5000, 'x');
    LogLine("%s", message.c_str());
    const std::string text = log.Text();
    // 2047 bytes hold the prefix, the cut message and CR LF, so the x's run up to byte 2044 and CR
    // LF takes 2045 and 2046.
    CHECK(text.size() == 2047);
    CHECK(text.compare(text.size() - 2, 2, "\r\n") == 0);
    const size_t prefix = CheckPrefix(text);
    CHECK(text.find_first_not_of('x', prefix) == 2045);
}

TEST_CASE("printing follows C99 rules and host addresses print as eight upper-case hex digits") {
    LogCapture log;
    // %08lX pads a small address to eight digits and keeps all eight of a high one.
    LogLine("ptr %08lX %08lX", AddressValue(reinterpret_cast<void*>(0x00ABCDEF)),
            AddressValue(reinterpret_cast<void*>(0xFEDC0000u)));
    LogLine("g %g %g %g", 0.01, 100.0, 1e-5);
    LogLine("n %lld", -9007199254740993LL);
    const auto lines = log.Messages();
    REQUIRE(lines.size() == 3);
    CHECK(lines[0] == "ptr 00ABCDEF FEDC0000");
    // %g drops trailing zeros, and C99 requires at least two exponent digits.
    CHECK(lines[1] == "g 0.01 100 1e-05");  // two-digit exponent
    CHECK(lines[2] == "n -9007199254740993");

    char small[8];
    // An 8-byte buffer gets seven characters and the terminator, yet the return value is the
    // untruncated length.
    const int full = snprintf(small, sizeof small, "%s", "0123456789");
    CHECK(full == 10);                            // reports the full length
    CHECK(std::string(small) == "0123456");       // cut and terminated
}

TEST_CASE("a switched-off log writes nothing, and a closed log drops lines") {
    LogCapture log;
    LogEnabled = false;
    // With LogEnabled off, neither LogLine nor LogWide writes, so the captured text stays empty.
    LogLine("hidden %d", 1);
    LogWide("hidden ", L"wide");
    CHECK(log.Text().empty());

    LogEnabled = true;
    const HANDLE open = LogFile;
    // An invalid LogFile makes LogLine drop its text. The single line captured afterwards shows
    // "dropped" was not held back and written later.
    LogFile = INVALID_HANDLE_VALUE;
    LogLine("dropped");
    LogFile = open;
    LogLine("kept");
    const auto lines = log.Messages();
    REQUIRE(lines.size() == 1);
    CHECK(lines[0] == "kept");
}

TEST_CASE("LogWide writes UTF-8 and falls back to ? when the text does not fit") {
    LogCapture log;
    LogWide("path ", L"C:\\Spiele\\Pr\u00FCfung \u03A9\\\u6E38\u620F");
    const std::wstring tooLong(400, L'\u20AC');  // 3 UTF-8 bytes each: 1201 bytes with the terminator
    LogWide("long ", tooLong.c_str());
    const std::wstring fits(341, L'\u20AC');     // 1024 bytes with the terminator
    LogWide("fits ", fits.c_str());
    const auto lines = log.Messages();
    REQUIRE(lines.size() == 3);
    CHECK(lines[0] == "path C:\\Spiele\\Pr\xC3\xBC" "fung \xCE\xA9\\\xE6\xB8\xB8\xE6\x88\x8F");
    CHECK(lines[1] == "long ?");
    // "fits " is 5 bytes and 341 three-byte characters add 1023, so nothing was cut. The limit
    // lies between the 1024 and 1201 byte cases.
    CHECK(lines[2].size() == 5 + 341 * 3);
}

TEST_CASE("module lists: seven named lines whatever is loaded, and a snapshot that counts every module") {
    LogCapture log;
    LogNamedModules("attach");
    LogModuleSnapshot("modules");
    const auto lines = log.Messages();
    // Seven named lines plus either the snapshot header or its failure line give at least eight.
    REQUIRE(lines.size() >= 8);
    const char* names[] = {"dinput8.dll", "winmm.dll", "version.dll", "d3d9.dll", "mscoree.dll", "mscorwks.dll",
                           "clr.dll"};
    for (int i = 0; i < 7; ++i) {
        char head[64];
        // %-12s pads each name to twelve columns, e.g. "d3d9.dll" gets four spaces before its
        // status.
        snprintf(head, sizeof head, "attach: %-12s ", names[i]);
        CHECK_MESSAGE(lines[i].rfind(head, 0) == 0, lines[i]);
    }
    CHECK(lines[3] == "attach: d3d9.dll     (not loaded)");

    // Wine under emulation refuses module snapshots (ERROR_NOACCESS); that path must give its one line.
    if (lines[7].rfind("modules: module snapshot failed (", 0) == 0) {
        CHECK(lines.size() == 8);
        return;
    }
    CHECK(lines[7] == "modules: loaded modules (outside C:\\Windows):");
    // The test program itself lies outside the system folder; the system DLLs are counted, not listed.
    int listed = 0;
    bool sawSelf = false;
    // Lines after the header, except the last total line (excluded by i + 1 < size), are the
    // listed modules. Each has a two-space indent and " KB " at column 19.
    for (size_t i = 8; i + 1 < lines.size(); ++i) {
        ++listed;
        CHECK(lines[i].rfind("  ", 0) == 0);
        CHECK(lines[i].find(" KB ") == 19);
        sawSelf = sawSelf || lines[i].find("unit_tests.exe") != std::string::npos;
    }
    CHECK(sawSelf);
    int total = 0;
    REQUIRE(sscanf(lines.back().c_str(), "modules: %d modules in total", &total) == 1);
    // The total also counts the unlisted system-folder modules, so it must exceed the listed
    // count.
    CHECK(total > listed);
}
