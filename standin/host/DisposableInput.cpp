// A player input the engine destroys while a plug-in may still hold its address, as the game does when
// it replaces the player's controller: the copy lives in pages of its own, which are decommitted on
// destruction, so any later read of it faults.
#include <windows.h>

#include <cstring>

#include "EngineInternal.h"
#include "HostImage.h"
#include "HostLayout.h"

namespace standin {

namespace {
uint32_t Original = 0;    // the image's own player input while the copy stands in for it
void* CopyBlock = nullptr;

void PointEngineAt(uint32_t input) {
    Engine.objects.playerInput = input;
    for (uint32_t camera : Engine.objects.chaseCamera) Field<uint32_t>(camera, CamInput) = input;
}
}  // namespace

bool UseDisposablePlayerInput() {
    if (!ImageBuilt() || CopyBlock != nullptr) return false;
    CopyBlock = VirtualAlloc(nullptr, InputObjectSize, MEM_RESERVE | MEM_COMMIT, PAGE_READWRITE);
    if (CopyBlock == nullptr) return false;
    Original = Engine.objects.playerInput;
    std::memcpy(CopyBlock, reinterpret_cast<const void*>(static_cast<uintptr_t>(Original)), InputObjectSize);
    PointEngineAt(static_cast<uint32_t>(reinterpret_cast<uintptr_t>(CopyBlock)));
    return true;
}

void DestroyDisposablePlayerInput() {
    if (CopyBlock == nullptr) return;
    PointEngineAt(Original);
    // Decommitted, not released: the address stays reserved, so nothing else is mapped there later.
    VirtualFree(CopyBlock, InputObjectSize, MEM_DECOMMIT);
}

void ReleaseDisposablePlayerInput() {
    DestroyDisposablePlayerInput();
    if (CopyBlock != nullptr) VirtualFree(CopyBlock, 0, MEM_RELEASE);
    CopyBlock = nullptr;
}

}  // namespace standin
