/*
 * Takes page blocks straight from the system's virtual memory and gives them back there, outside
 * any heap.
 */
#include "dump/DumpMemory.h"

#include <windows.h>

void* DumpAllocate(std::size_t bytes) {
    if (bytes == 0) return nullptr;
    return VirtualAlloc(nullptr, bytes, MEM_RESERVE | MEM_COMMIT, PAGE_READWRITE);
}

void DumpRelease(void* block) {
    if (block != nullptr) VirtualFree(block, 0, MEM_RELEASE);
}
