/*
 * Appends printf-style text to a growing string with no fixed buffer, so frame lines are never cut
 * whatever their width. The finished text goes to a file in a single write.
 */
#include "ResultCells.h"

#include <windows.h>

#include <cstdarg>
#include <cstdio>

namespace {

// Never cuts: a frame line holds every column, and a cut line would lose whole columns.
void AppendFormatted(std::string& out, const char* format, va_list args) {
    // The measuring vsnprintf consumes args, so the second, writing call needs its own copy of the
    // list.
    va_list again;
    va_copy(again, args);
    // A null buffer only measures. The length leaves out the terminating NUL, so the string grows
    // by one byte more for vsnprintf to write it and then shrinks back. "%lld" with 42 gives
    // length 2: out grows by 3, then settles at at+2. A length of 0, or a negative one on error,
    // appends nothing.
    const int length = std::vsnprintf(nullptr, 0, format, args);
    if (length > 0) {
        const size_t at = out.size();
        out.resize(at + static_cast<size_t>(length) + 1);
        std::vsnprintf(&out[at], static_cast<size_t>(length) + 1, format, again);
        out.resize(at + static_cast<size_t>(length));
    }
    va_end(again);
}

void AppendText(std::string& out, const char* format, ...) __attribute__((format(gnu_printf, 2, 3)));
void AppendText(std::string& out, const char* format, ...) {
    va_list args;
    va_start(args, format);
    AppendFormatted(out, format, args);
    va_end(args);
}

}  // namespace

void WholeCell(std::string& cell, long long value) { AppendText(cell, "%lld", value); }
void RealCell(std::string& cell, double value) { AppendText(cell, "%.9g", value); }
void ExactCell(std::string& cell, double value) { AppendText(cell, "%.17g", value); }
void MillisecondsCell(std::string& cell, double value) { AppendText(cell, "%.3f", value); }

void AppendLine(std::string& out, const char* format, ...) {
    va_list args;
    va_start(args, format);
    AppendFormatted(out, format, args);
    va_end(args);
    out += "\r\n";
}

bool WriteTextFile(const std::wstring& path, const std::string& text) {
    HANDLE file = CreateFileW(path.c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr, CREATE_ALWAYS,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return false;
    DWORD written = 0;
    // The write counts only when every byte went out. The handle is closed either way, and a
    // failed write or close both give false.
    const bool ok = WriteFile(file, text.data(), static_cast<DWORD>(text.size()), &written, nullptr) &&
                    written == text.size();
    return CloseHandle(file) && ok;
}
