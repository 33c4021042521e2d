/*
 * Writes one labelled block per object: a header line with the address, the outer path and the
 * class name, then hex rows read through guarded reads, so an unmapped page ends the block instead
 * of faulting.
 */
#include "dump/DumpBlock.h"

#include "dump/ObjectNames.h"
#include "dump/SafeRead.h"

namespace {
constexpr std::uint32_t RowBytes = 16;
}

void DumpObject(DumpContext& context, const char* label, std::uint32_t object, std::uint32_t byteCount) {
    std::uint32_t cls = 0;
    const bool classRead = ReadU32(object + static_cast<std::uint32_t>(context.ClassOffset), cls);
    // A failed read or a null class pointer prints "?" instead of looking up a name.
    const ObjectNameText className = classRead && cls != 0 ? ObjectName(context, cls) : ObjectNameText{"?"};
    std::fprintf(context.Output, "%s %08X %s : %s\n", label, static_cast<unsigned>(object),
                 ObjectPath(context, object).Text, className.Text);

    // byteCount is rounded up to whole rows: 20 gives rows +0000 and +0010, so 32 bytes are read.
    for (std::uint32_t offset = 0; offset < byteCount; offset += RowBytes) {
        unsigned char row[RowBytes] = {};
        if (!SafeRead(row, object + offset, sizeof row)) {
            std::fprintf(context.Output, "  +%04X unreadable\n", static_cast<unsigned>(offset));
            return;
        }
        std::fprintf(context.Output, "  +%04X", static_cast<unsigned>(offset));
        for (unsigned char byte : row) std::fprintf(context.Output, " %02X", byte);
        std::fputc('\n', context.Output);
    }
}
