// Building the image (the sequence every part of the host is written in), and the small accessors of the
// host image API (HostImage.h, which the other host sources implement too).
#include "HostImage.h"

#include <windows.h>

#include <cstdio>

#include "EngineInternal.h"
#include "HostLayout.h"
#include "PageProtection.h"
#include "Signatures.h"

namespace standin {

EngineGlobals Engine{};

namespace {

bool Built = false;           // BuildReferenceImage succeeded
char ImageError[256] = "";    // last failure text

bool Writable(DWORD protect) {
    const DWORD p = protect & 0xFF;
    return p == PAGE_READWRITE || p == PAGE_EXECUTE_READWRITE || p == PAGE_WRITECOPY || p == PAGE_EXECUTE_WRITECOPY;
}

// The host range must belong to this executable's image, committed and writable at both ends.
bool HostRangeUsable(uint32_t address) {
    MEMORY_BASIC_INFORMATION info{};
    if (!VirtualQuery(reinterpret_cast<void*>(static_cast<uintptr_t>(address)), &info, sizeof info)) return false;
    return AddressOf(info.AllocationBase) == ImageBase && info.State == MEM_COMMIT && Writable(info.Protect);
}

// The executable's own sections must keep clear of every place the host layout writes: below the
// host range, or inside the stretch 0x5D0000..0xB40000 that the host leaves free.
bool OwnSectionsClear(uint32_t base) {
    const auto* nt = reinterpret_cast<const IMAGE_NT_HEADERS32*>(static_cast<uintptr_t>(base + At<int32_t>(base + 0x3C)));
    const IMAGE_SECTION_HEADER* section = IMAGE_FIRST_SECTION(nt);
    for (int i = 0; i < nt->FileHeader.NumberOfSections; ++i, ++section) {
        if (section->SizeOfRawData == 0 && (section->Characteristics & IMAGE_SCN_MEM_WRITE) &&
            (section->Characteristics & IMAGE_SCN_MEM_EXECUTE) && section->Name[0] == '.' && section->Name[1] == 'h')
            continue;   // the stamped host range itself
        const uint32_t start = base + section->VirtualAddress;
        const uint32_t end = start + section->Misc.VirtualSize;
        const bool low = end <= HostRangeStart;
        const bool window = start >= FreeWindowStart && end <= FreeWindowEnd;
        if (!low && !window) {
            std::snprintf(ImageError, sizeof ImageError, "layout: section %.8s at %08lX..%08lX overlaps the host range",
                          reinterpret_cast<const char*>(section->Name), static_cast<unsigned long>(start),
                          static_cast<unsigned long>(end));
            return false;
        }
    }
    return true;
}

bool CheckLayout() {
    const uint32_t base = AddressOf(GetModuleHandleW(nullptr));
    if (base != ImageBase) {
        std::snprintf(ImageError, sizeof ImageError, "layout: executable based at %08lX, not %08lX",
                      static_cast<unsigned long>(base), static_cast<unsigned long>(ImageBase));
        return false;
    }
    const uint32_t sizeOfImage = At<uint32_t>(base + At<int32_t>(base + 0x3C) + 0x50);
    if (sizeOfImage != ReferenceSizeOfImage) {
        std::snprintf(ImageError, sizeof ImageError, "layout: SizeOfImage %08lX, not %08lX (stamp step missing?)",
                      static_cast<unsigned long>(sizeOfImage), static_cast<unsigned long>(ReferenceSizeOfImage));
        return false;
    }
    if (!OwnSectionsClear(base)) return false;
    if (!HostRangeUsable(HostRangeStart) || !HostRangeUsable(HostRangeEnd - 1)) {
        std::snprintf(ImageError, sizeof ImageError, "layout: %08lX..%08lX is not a writable part of the image",
                      static_cast<unsigned long>(HostRangeStart), static_cast<unsigned long>(HostRangeEnd));
        return false;
    }
    return true;
}

}  // namespace

void SetImageError(const char* text) { std::snprintf(ImageError, sizeof ImageError, "%s", text); }
const char* LastImageError() { return ImageError; }
bool ImageBuilt() { return Built; }

bool BuildReferenceImage(const ImageOptions& options) {
    if (Built) {
        SetImageError("layout: the image is already built");
        return false;
    }
    if (!CheckLayout()) return false;
    Engine = EngineGlobals{};
    WriteHostFunctions();
    WriteScriptExecutor();
    if (!BuildEngineData(options)) return false;
    WriteSignatureRows();
    if (options.directInputMouse) SetDirectInputMouse(true);
    FlushInstructionCache(GetCurrentProcess(), reinterpret_cast<void*>(static_cast<uintptr_t>(HostRangeStart)),
                          HostRangeEnd - HostRangeStart);
    if (!ApplyReferenceProtections()) return false;
    ImageError[0] = 0;
    Built = true;
    return true;
}

void SetDirectInputMouse(bool created) {
    if (!Built) return;
    static uint32_t device[16] = {0x1E60000};   // a COM object: its first word is its method table
    At<uint32_t>(DirectInputMouseAddress) = created ? AddressOf(device) : 0;
}

HostObjects GetHostObjects() { return Built ? Engine.objects : HostObjects{}; }
StockCalls ReadStockCalls() { return Engine.calls; }

}  // namespace standin
