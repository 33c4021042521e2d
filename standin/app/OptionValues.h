// The value grammar every command-line option shares: whole numbers are decimal, or hexadecimal after
// 0x, and leading zeros never make a number octal; real numbers are finite decimals; compound values
// are fields joined by a separator, each field in this grammar.
#pragma once
#include <string>
#include <vector>

struct FrameRange {
    int first = 0;            // first frame of the range (0-based, inclusive)
    int last = -1;            // last frame (inclusive); last < first means an empty range
};

// Whole numbers: an optional '-', then decimal digits or 0x and hexadecimal digits, nothing else
// (no spaces, no '+'). "010" is ten. False when the text is not such a number or lies outside
// minimum..maximum.
bool ParseWhole(const std::wstring& text, long long minimum, long long maximum, long long& value);
// The same into a narrower field (int, unsigned, unsigned long); the range keeps the value inside it.
template <typename Field>
bool ParseWhole(const std::wstring& text, long long minimum, long long maximum, Field& value) {
    long long parsed = 0;
    if (!ParseWhole(text, minimum, maximum, parsed)) return false;
    value = static_cast<Field>(parsed);
    return true;
}
// A finite real number in the C library's notation (no NaN, no infinity).
bool ParseReal(const std::wstring& text, double& value);
// "A:B", frames A..B with 0 <= A <= B <= the last frame a run can have.
bool ParseFrameRange(const std::wstring& text, FrameRange& range);

// Splits at every separator: "a:b:" gives "a", "b", "".
std::vector<std::wstring> SplitFields(const std::wstring& text, wchar_t separator);
// Splits into exactly count fields; false for any other number of fields.
bool SplitExactly(const std::wstring& text, wchar_t separator, size_t count, std::vector<std::wstring>& fields);
// Position of value in a list of names, or -1.
int IndexOfName(const std::wstring& value, const char* const* names, size_t count);
template <size_t N>
int IndexOfName(const std::wstring& value, const char* const (&names)[N]) {
    return IndexOfName(value, names, N);
}
// ASCII text of an argument; other characters become '?'.
std::string Narrow(const std::wstring& text);

constexpr long long LastFrame = 10000000;  // the highest frame number an option may name
constexpr long long LongestMs = 3600000;   // an hour: the latest time a start-up event may be planned
constexpr long long Word = 0xFFFFFFFF;     // values that fill a 32-bit word (offsets, addresses, flags)
constexpr long long FirstKey = 1;          // Windows virtual-key codes
constexpr long long LastKey = 254;

// True when frame lies in one of the ranges.
bool InFrameRanges(const std::vector<FrameRange>& ranges, long long frame);

// Value shapes several options share; each returns false for a bad value.
// 0 or 1, as a number of the common grammar.
bool ParseSwitch(const std::wstring& text, bool& value);
// A text the stand-in waits for in the plug-in's log (UTF-8 there; other characters never match).
bool ParseLogText(const std::wstring& text, std::string& value);
// "X,Y" of two reals within -limit..limit.
bool ParseRealPair(const std::wstring& text, wchar_t separator, double limit, double& x, double& y);
// One more "A:B" range / one more 32-bit word.
bool AddRange(const std::wstring& text, std::vector<FrameRange>& ranges);
bool AddWord(const std::wstring& text, std::vector<unsigned long>& list);
// A name out of a list, stored as its text.
template <size_t N>
bool ParseNameIn(const std::wstring& text, const char* const (&names)[N], std::string& value) {
    const int index = IndexOfName(text, names);
    if (index < 0) return false;
    value = names[index];
    return true;
}
template <size_t N>
bool AddNameIn(const std::wstring& text, const char* const (&names)[N], std::vector<std::string>& list) {
    std::string name;
    if (!ParseNameIn(text, names, name)) return false;
    list.push_back(name);
    return true;
}
