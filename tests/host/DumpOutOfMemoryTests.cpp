// The object dump when the game has left too little memory for its snapshot and sets: every block the
// dump asks for can be refused, and each refusal ends the dump with its usual failure result, "out of
// memory" and an abort line in the file; nothing is thrown, and the next dump works. The dump's blocks
// come from VirtualAlloc through this program's import table, where a refusal can be arranged.
#include <doctest/doctest.h>
#include <windows.h>

#include <cstring>
#include <string>

#include "DumpScene.h"
#include "ImportPatch.h"
#include "StandinImageShared.h"
#include "TestSupport.h"
#include "dump/ObjectDump.h"

namespace {

using VirtualAllocFn = LPVOID(WINAPI*)(LPVOID, SIZE_T, DWORD, DWORD);

VirtualAllocFn RealVirtualAlloc = nullptr;
long BlocksLeft = -1;  // blocks still granted; -1: no limit. Test thread only, while the limit is in.
long BlocksAsked = 0;

LPVOID WINAPI LimitedVirtualAlloc(LPVOID address, SIZE_T bytes, DWORD type, DWORD protect) {
    ++BlocksAsked;
    if (BlocksLeft == 0) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return nullptr;
    }
    if (BlocksLeft > 0) --BlocksLeft;
    return RealVirtualAlloc(address, bytes, type, protect);
}

// For its scope, this program's VirtualAlloc grants `granted` more blocks (-1: all) and then refuses.
class BlockLimit {
public:
    explicit BlockLimit(long granted) {
        BlocksAsked = 0;
        BlocksLeft = granted;
        RealVirtualAlloc = reinterpret_cast<VirtualAllocFn>(RedirectImport(
            GetModuleHandleW(nullptr), "kernel32.dll", "VirtualAlloc", reinterpret_cast<void*>(&LimitedVirtualAlloc)));
    }
    ~BlockLimit() {
        if (RealVirtualAlloc != nullptr) {
            RedirectImport(GetModuleHandleW(nullptr), "kernel32.dll", "VirtualAlloc",
                           reinterpret_cast<void*>(RealVirtualAlloc));
        }
        BlocksLeft = -1;
    }
    bool Active() const { return RealVirtualAlloc != nullptr; }
};

std::string LastLine(const std::wstring& path) {
    std::string bytes;
    if (!ReadWholeFile(path, bytes)) return "(unreadable)";
    while (!bytes.empty() && (bytes.back() == '\n' || bytes.back() == '\r')) bytes.pop_back();
    const std::size_t start = bytes.find_last_of('\n');
    return start == std::string::npos ? bytes : bytes.substr(start + 1);
}

}  // namespace

TEST_CASE("object dump: each block of memory it asks for may be refused; the dump then ends \"out of memory\"") {
    RequireStandinImage();
    standin::DumpSceneOptions options;
    REQUIRE(standin::DumpSceneOptionsFor("realistic", &options));
    REQUIRE(standin::BuildDumpScene(options, nullptr));
    TempFolder folder(L"dump-memory");
    const std::wstring path = folder.File(L"orvane-object-dump.txt");
    char message[160] = {};

    // How many blocks a whole dump of this scene asks for: each of them is refused once below.
    long needed = 0;
    {
        BlockLimit unlimited(-1);
        REQUIRE(unlimited.Active());
        REQUIRE(WriteObjectDump(path.c_str(), message, sizeof message));
        needed = BlocksAsked;
    }
    const std::string complete = message;
    REQUIRE(needed >= 3);  // the slot snapshot, the known objects, the member outers
    for (long granted = 0; granted < needed; ++granted) {
        CAPTURE(granted);
        std::memset(message, 'x', sizeof message);
        bool written = true;
        {
            BlockLimit limit(granted);
            written = WriteObjectDump(path.c_str(), message, sizeof message);
        }
        CHECK_FALSE(written);
        CHECK(std::string(message) == "out of memory");
        CHECK(LastLine(path) == "out of memory: abort");
    }
    CHECK(WriteObjectDump(path.c_str(), message, sizeof message));
    CHECK(std::string(message) == complete);
    standin::RemoveDumpScene();
}
