// The dump's working memory: whole pages from the system, zero-filled. A refusal is a null result the
// dump reports as "out of memory", never an exception, and nothing is left in the game's own heap.
#pragma once
#include <cstddef>

// bytes of zero-filled memory, or nullptr when the system refuses (or bytes is 0 or too large).
void* DumpAllocate(std::size_t bytes);
// Gives back a block from DumpAllocate; nullptr is allowed.
void DumpRelease(void* block);
