// Text built with integer arithmetic only, for the process's exit. The C runtime's number conversion takes
// a lock of its own (mingw-w64's printf for %f and %g): a thread the exit stopped while it held that lock
// would end or hang the process inside our detach call. Nothing here calls the C runtime.
// Includes nothing of the plug-in's own: the log and the trace use it.
#pragma once
#include <cstddef>
#include <cstdint>

class ExitText {
public:
    ExitText(char* buffer, size_t capacity) : buffer_(buffer), capacity_(capacity) {}

    // Appends text; what does not fit is cut (the text stays unterminated: Length() says how long it is).
    ExitText& Add(const char* text) {
        while (*text != '\0' && length_ < capacity_) buffer_[length_++] = *text++;
        return *this;
    }

    // Appends value in decimal, right-aligned in width places filled with fill; a wider value widens
    // the field, as printf's "%5lu" and "%02u" do.
    ExitText& Add(uint64_t value, int width = 0, char fill = ' ') {
        char digits[20];
        int count = 0;
        do {
            digits[count++] = static_cast<char>('0' + value % 10);
            value /= 10;
        } while (value != 0);
        for (int pad = width - count; pad > 0 && length_ < capacity_; --pad) buffer_[length_++] = fill;
        while (count > 0 && length_ < capacity_) buffer_[length_++] = digits[--count];
        return *this;
    }

    // Appends the tenths of a unit as printf's "%<width>.1f" prints them: 12345 -> "1234.5".
    ExitText& AddTenths(uint64_t tenths, int width) {
        char whole[24];
        ExitText number(whole, sizeof whole);
        number.Add(tenths / 10).Add(".").Add(tenths % 10);
        for (int pad = width - static_cast<int>(number.Length()); pad > 0 && length_ < capacity_; --pad)
            buffer_[length_++] = ' ';
        for (size_t i = 0; i < number.Length() && length_ < capacity_; ++i) buffer_[length_++] = whole[i];
        return *this;
    }

    size_t Length() const { return length_; }

private:
    char* buffer_;
    size_t capacity_;
    size_t length_ = 0;
};
