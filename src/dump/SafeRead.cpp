// The dump's reads of game memory go through the plug-in's one guarded read (verify/GuardedRead): a fault
// inside the copy is a false result, a fault anywhere else is left to the process's own handlers, and
// nothing stays registered after the copy that could outlive this module.
//
// IsBadReadPtr and ReadProcessMemory are no substitute: under Wine on qemu the latter reports success
// for unreadable pages, and both race with the game freeing memory between probe and read.
#include "dump/SafeRead.h"
#include "verify/GuardedRead.h"

namespace {

std::uint64_t Calls = 0;                                  // writer: SafeRead (monitor thread); reader: SafeReadCalls

}  // namespace

bool SafeRead(void* destination, std::uint32_t address, std::size_t length) {
    ++Calls;
    return GuardedCopy(destination, reinterpret_cast<const void*>(static_cast<std::uintptr_t>(address)), length);
}

std::uint64_t SafeReadCalls() { return Calls; }
