#include "dump/ObjectNames.h"

#include "dump/SafeRead.h"
#include "verify/HostAddresses.h"

namespace {

constexpr int NameTextLimit = 256;  // characters taken from one entry; longer names are cut
constexpr int OuterLimit = 8;       // outers shown in a path; a longer (or looping) chain is cut
constexpr std::uint32_t FirstNonAscii = 0x80;

void AppendWideText(std::uint32_t text, std::string& out) {
    for (int i = 0; i < NameTextLimit; ++i) {
        std::uint16_t unit = 0;
        if (!SafeRead(&unit, text + static_cast<std::uint32_t>(i) * 2, sizeof unit) || unit == 0) return;
        out += unit < FirstNonAscii ? static_cast<char>(unit) : '?';
    }
}

// Bytes are kept as they are: the engine's narrow names are Latin-1, and the dump is for reading.
void AppendNarrowText(std::uint32_t text, std::string& out) {
    for (int i = 0; i < NameTextLimit; ++i) {
        char unit = 0;
        if (!SafeRead(&unit, text + static_cast<std::uint32_t>(i), sizeof unit) || unit == 0) return;
        out += unit;
    }
}

void AppendEntryText(const DumpContext& context, std::int32_t index, std::string& out) {
    if (index < 0 || index >= context.NamesCount) return;
    std::uint32_t entry = 0;
    if (!ReadU32(context.NamesData + static_cast<std::uint32_t>(index) * 4, entry) || entry == 0) return;
    std::uint32_t flags = 0;
    if (!ReadU32(entry + FNameEntryField::Flags, flags)) return;
    if (flags & FNameEntryField::WideFlag) {
        AppendWideText(entry + FNameEntryField::Text, out);
    } else {
        AppendNarrowText(entry + FNameEntryField::Text, out);
    }
}

}  // namespace

std::string ObjectName(const DumpContext& context, std::uint32_t object) {
    const std::uint32_t name = object + static_cast<std::uint32_t>(context.NameOffset);
    std::int32_t index = -1;
    if (!ReadI32(name, index)) return "?";
    std::int32_t number = 0;
    ReadI32(name + 4, number);  // an unreadable number leaves the preset: no suffix

    std::string text;
    AppendEntryText(context, index, text);
    if (number > 0) text += "_" + std::to_string(number - 1);
    return text;
}

std::string ObjectPath(const DumpContext& context, std::uint32_t object) {
    std::string path = ObjectName(context, object);
    std::uint32_t outer = 0;
    ReadU32(object + UObjectField::Outer, outer);
    for (int i = 0; i < OuterLimit && outer != 0; ++i) {
        path = ObjectName(context, outer) + "." + path;
        std::uint32_t next = 0;
        ReadU32(outer + UObjectField::Outer, next);
        outer = next;
    }
    return path;
}
