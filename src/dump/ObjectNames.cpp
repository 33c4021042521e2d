#include "dump/ObjectNames.h"

#include "dump/SafeRead.h"
#include "verify/HostAddresses.h"

#include <cstdio>
#include <cstring>

namespace {

constexpr std::uint32_t FirstNonAscii = 0x80;

// Appends text[0..] to out at length, always leaving room for the final NUL; returns the new length.
std::size_t AppendWideText(std::uint32_t text, char* out, std::size_t length) {
    for (std::size_t i = 0; i < NameTextLimit; ++i) {
        std::uint16_t unit = 0;
        if (!SafeRead(&unit, text + static_cast<std::uint32_t>(i) * 2, sizeof unit) || unit == 0) break;
        out[length++] = unit < FirstNonAscii ? static_cast<char>(unit) : '?';
    }
    return length;
}

// Bytes are kept as they are: the engine's narrow names are Latin-1, and the dump is for reading.
std::size_t AppendNarrowText(std::uint32_t text, char* out, std::size_t length) {
    for (std::size_t i = 0; i < NameTextLimit; ++i) {
        char unit = 0;
        if (!SafeRead(&unit, text + static_cast<std::uint32_t>(i), sizeof unit) || unit == 0) break;
        out[length++] = unit;
    }
    return length;
}

std::size_t AppendEntryText(const DumpContext& context, std::int32_t index, char* out, std::size_t length) {
    if (index < 0 || index >= context.NamesCount) return length;
    std::uint32_t entry = 0;
    if (!ReadU32(context.NamesData + static_cast<std::uint32_t>(index) * 4, entry) || entry == 0) return length;
    std::uint32_t flags = 0;
    if (!ReadU32(entry + FNameEntryField::Flags, flags)) return length;
    if (flags & FNameEntryField::WideFlag) return AppendWideText(entry + FNameEntryField::Text, out, length);
    return AppendNarrowText(entry + FNameEntryField::Text, out, length);
}

}  // namespace

ObjectNameText ObjectName(const DumpContext& context, std::uint32_t object) {
    ObjectNameText name;
    name.Text[0] = '\0';
    const std::uint32_t at = object + static_cast<std::uint32_t>(context.NameOffset);
    std::int32_t index = -1;
    if (!ReadI32(at, index)) {
        std::snprintf(name.Text, sizeof name.Text, "?");
        return name;
    }
    std::int32_t number = 0;
    ReadI32(at + 4, number);  // an unreadable number leaves the preset: no suffix

    std::size_t length = AppendEntryText(context, index, name.Text, 0);
    name.Text[length] = '\0';
    if (number > 0) std::snprintf(name.Text + length, sizeof name.Text - length, "_%d", static_cast<int>(number - 1));
    return name;
}

bool ObjectNameIs(const DumpContext& context, std::uint32_t object, const char* text) {
    return std::strcmp(ObjectName(context, object).Text, text) == 0;
}

ObjectPathText ObjectPath(const DumpContext& context, std::uint32_t object) {
    // The chain from the object outwards, then written outermost first.
    std::uint32_t chain[OuterLimit + 1] = {object};
    std::size_t links = 1;
    std::uint32_t outer = 0;
    ReadU32(object + UObjectField::Outer, outer);
    while (links <= OuterLimit && outer != 0) {
        chain[links++] = outer;
        std::uint32_t next = 0;
        ReadU32(outer + UObjectField::Outer, next);
        outer = next;
    }

    // The capacity holds the longest chain of the longest names, so nothing is ever cut here.
    ObjectPathText path;
    path.Text[0] = '\0';
    std::size_t length = 0;
    for (std::size_t i = links; i-- > 0 && length < sizeof path.Text;) {
        const ObjectNameText name = ObjectName(context, chain[i]);
        const int written = std::snprintf(path.Text + length, sizeof path.Text - length, i + 1 < links ? ".%s" : "%s",
                                          name.Text);
        if (written > 0) length += static_cast<std::size_t>(written);
    }
    return path;
}
