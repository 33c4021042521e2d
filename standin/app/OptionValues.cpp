/*
 * Implements the shared value grammar. ParseWhole and ParseReal read single numbers, and
 * SplitFields and SplitExactly cut compound values. The remaining helpers combine these into the
 * shapes options use: frame ranges, real pairs, names from a list, log texts and 32-bit words. The
 * Add helpers append to their list only after the whole value has parsed.
 */
#include "OptionValues.h"

#include <cmath>
#include <cwchar>


namespace {

// Far beyond any option's range, small enough that the digit loop cannot overflow.
constexpr unsigned long long MagnitudeLimit = 1ull << 40;

// Returns -1 for a character that is not a hex digit or is not below base, so 'a'..'f' are refused
// in base 10.
int DigitValue(wchar_t c, int base) {
    int digit = -1;
    if (c >= L'0' && c <= L'9') digit = c - L'0';
    if (c >= L'a' && c <= L'f') digit = c - L'a' + 10;
    if (c >= L'A' && c <= L'F') digit = c - L'A' + 10;
    return digit < base ? digit : -1;
}

}  // namespace

// Example: "-0x1F" is -31, and "010" stays decimal ten. "0x" alone is read in base 10 and fails at
// 'x'; "" and "-" fail at the empty-digits check.
bool ParseWhole(const std::wstring& text, long long minimum, long long maximum, long long& value) {
    size_t at = 0;
    const bool negative = at < text.size() && text[at] == L'-';
    if (negative) ++at;
    int base = 10;
    if (text.size() - at > 2 && text[at] == L'0' && (text[at + 1] == L'x' || text[at + 1] == L'X')) {
        base = 16;
        at += 2;
    }
    if (at >= text.size()) return false;
    unsigned long long magnitude = 0;
    for (; at < text.size(); ++at) {
        const int digit = DigitValue(text[at], base);
        if (digit < 0) return false;
        magnitude = magnitude * static_cast<unsigned>(base) + static_cast<unsigned>(digit);
        // Checked after each digit. A magnitude of at most 2^40 times 16 plus 15 stays far below
        // 2^64, so the loop never wraps and the negation below always fits a long long.
        if (magnitude > MagnitudeLimit) return false;
    }
    const long long parsed = negative ? -static_cast<long long>(magnitude) : static_cast<long long>(magnitude);
    if (parsed < minimum || parsed > maximum) return false;
    value = parsed;
    return true;
}

// wcstod must consume the whole text. "inf" and "nan" parse but isfinite refuses them, and value
// is left unchanged on failure.
bool ParseReal(const std::wstring& text, double& value) {
    if (text.empty()) return false;
    wchar_t* end = nullptr;
    const double parsed = std::wcstod(text.c_str(), &end);
    if (*end != L'\0' || !std::isfinite(parsed)) return false;
    value = parsed;
    return true;
}

// && evaluates in order, so range.first is set before it becomes the lower bound for last: "5:3"
// fails and "5:5" is one frame.
bool ParseFrameRange(const std::wstring& text, FrameRange& range) {
    std::vector<std::wstring> ends;
    return SplitExactly(text, L':', 2, ends) && ParseWhole(ends[0], 0, LastFrame, range.first) &&
           ParseWhole(ends[1], range.first, LastFrame, range.last);
}

// Always returns at least one field; an empty text gives one empty field, which SplitExactly(…, 2)
// then refuses.
std::vector<std::wstring> SplitFields(const std::wstring& text, wchar_t separator) {
    std::vector<std::wstring> fields;
    size_t start = 0;
    for (;;) {
        const size_t at = text.find(separator, start);
        fields.push_back(text.substr(start, at == std::wstring::npos ? std::wstring::npos : at - start));
        if (at == std::wstring::npos) return fields;
        start = at + 1;
    }
}

bool SplitExactly(const std::wstring& text, wchar_t separator, size_t count, std::vector<std::wstring>& fields) {
    fields = SplitFields(text, separator);
    return fields.size() == count;
}

// Case-sensitive; non-ASCII characters become '?' and so never match an ASCII name.
int IndexOfName(const std::wstring& value, const char* const* names, size_t count) {
    const std::string narrow = Narrow(value);
    for (size_t i = 0; i < count; ++i) {
        if (narrow == names[i]) return static_cast<int>(i);
    }
    return -1;
}

std::string Narrow(const std::wstring& text) {
    std::string out;
    for (wchar_t c : text) out.push_back(c < 0x80 ? static_cast<char>(c) : '?');
    return out;
}

bool InFrameRanges(const std::vector<FrameRange>& ranges, long long frame) {
    for (const FrameRange& range : ranges) {
        if (frame >= range.first && frame <= range.last) return true;
    }
    return false;
}

bool ParseSwitch(const std::wstring& text, bool& value) {
    int number = 0;
    if (!ParseWhole(text, 0, 1, number)) return false;
    value = number == 1;
    return true;
}

bool ParseLogText(const std::wstring& text, std::string& value) {
    value = Narrow(text);
    return !value.empty();
}

// The limit is inclusive on both axes: with limit 1, "1,-1" passes and "1.01,0" fails.
bool ParseRealPair(const std::wstring& text, wchar_t separator, double limit, double& x, double& y) {
    std::vector<std::wstring> f;
    return SplitExactly(text, separator, 2, f) && ParseReal(f[0], x) && ParseReal(f[1], y) && std::fabs(x) <= limit &&
           std::fabs(y) <= limit;
}

bool AddRange(const std::wstring& text, std::vector<FrameRange>& ranges) {
    FrameRange range;
    if (!ParseFrameRange(text, range)) return false;
    ranges.push_back(range);
    return true;
}

bool AddWord(const std::wstring& text, std::vector<unsigned long>& list) {
    unsigned long value = 0;
    if (!ParseWhole(text, 0, Word, value)) return false;
    list.push_back(value);
    return true;
}
