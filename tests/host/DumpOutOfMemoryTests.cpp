// The object dump when the game has left too little memory for its hash sets and lists: the dump ends
// with its usual failure result and "out of memory", no exception leaves it, and the next one works.
#include <doctest/doctest.h>

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>

#include "DumpScene.h"
#include "StandinImageShared.h"
#include "TestSupport.h"
#include "dump/ObjectDump.h"

namespace {

// Allocations through operator new this program still grants; -1: no limit. Test thread only.
std::atomic<long> AllocationsLeft{-1};
std::atomic<long> AllocationsMade{0};

struct AllocationLimit {
    explicit AllocationLimit(long granted) {
        AllocationsMade.store(0);
        AllocationsLeft.store(granted);
    }
    ~AllocationLimit() { AllocationsLeft.store(-1); }
};

}  // namespace

// This program's operator new: the same as the library's, but it can be told to fail.
void* operator new(std::size_t size) {
    AllocationsMade.fetch_add(1);
    if (AllocationsLeft.load() >= 0 && AllocationsLeft.fetch_sub(1) <= 0) throw std::bad_alloc();
    if (void* block = std::malloc(size != 0 ? size : 1)) return block;
    throw std::bad_alloc();
}
void operator delete(void* block) noexcept { std::free(block); }
void operator delete(void* block, std::size_t) noexcept { std::free(block); }

TEST_CASE("object dump: an allocation that fails ends the dump with \"out of memory\", and the next dump works") {
    RequireStandinImage();
    standin::DumpSceneOptions options;
    REQUIRE(standin::DumpSceneOptionsFor("realistic", &options));
    REQUIRE(standin::BuildDumpScene(options, nullptr));
    TempFolder folder(L"dump-memory");
    const std::wstring path = folder.File(L"orvane-object-dump.txt");
    char message[160] = {};

    // How many allocations a whole dump of this scene makes, to fail at its start, middle and end.
    long needed = 0;
    {
        AllocationLimit unlimited(-1);
        REQUIRE(WriteObjectDump(path.c_str(), message, sizeof message));
        needed = AllocationsMade.load();
    }
    const std::string complete = message;
    REQUIRE(needed > 10);
    for (long granted : {0L, 1L, needed / 2, needed - 1}) {
        CAPTURE(granted);
        std::memset(message, 'x', sizeof message);
        bool written = true;
        {
            AllocationLimit limit(granted);
            written = WriteObjectDump(path.c_str(), message, sizeof message);
        }
        CHECK_FALSE(written);
        CHECK(std::string(message) == "out of memory");
    }
    CHECK(WriteObjectDump(path.c_str(), message, sizeof message));
    CHECK(std::string(message) == complete);
    standin::RemoveDumpScene();
}
