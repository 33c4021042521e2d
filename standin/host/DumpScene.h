// Engine tables made for the object dump: a world of its own (names, objects, classes with members,
// defaults and instances) that replaces the image's GNames / GObjObjects headers until it is removed,
// with the damage a running game shows placed on the very objects the dump reads, and table variants
// for the dump's bounds, caps and layout rules. The builder describes what it built (every readable
// byte of the scene's memory and the two table headers), so that a test can compute the expected dump
// from the description alone.
#pragma once
#include <cstdint>
#include <string>

namespace standin {

struct DumpSceneOptions {
    int paddingObjects = 2500;           // generated small objects of unlisted classes (every 53rd slot empty)
    int paddingNames = 1200;             // generated names besides the ones the objects need
    uint32_t classOffset = 0x34;         // where every object keeps its class pointer
    uint32_t classCopyOffset = 0;        // non-zero: the class pointer is kept here too (two pairs tie)
    bool damaged = true;                 // loops, long chains, unreadable objects, rows and names, odd names
    bool nameless = false;               // every FName index is -1: no name candidate scores at all
    const char* metaClassName = "Class"; // another name makes every class-of-class test miss
    const char* missingClass = nullptr;  // a class of the dump's list that is not loaded
    int extraInstances = 0;              // additional ZBInput instances (default/instance block cap)
    int32_t claimedNames = 0;            // non-zero: the GNames count the header shows
    int32_t claimedSlots = 0;            // non-zero: the GObjObjects count the header shows
    bool shortSlotArray = false;         // only the real slots are readable, whatever the header claims
    bool realisticFiller = false;        // the words around the FName and class places hold what a game's do:
                                         // a pointer into the object itself (+0x18), an FName whose number is
                                         // one above the limit (+0x3C/+0x40), a pointer to a name entry (+0x44)
                                         // and one to an object of the image's own tables (+0x48)
};

// Options of a named scene (the table SceneKinds in DumpScene.cpp: "realistic", the variants of one rule
// each, and the heavy "large" and "benchmark"); false for an unknown name.
bool DumpSceneOptionsFor(const std::string& kind, DumpSceneOptions* options);
const char* DumpSceneKindList();   // every scene's name, in table order, comma separated

// Builds the scene and points the image's table headers at it; needs the built image. description
// (may be null) receives the scene's description. False with LastImageError() set on failure.
bool BuildDumpScene(const DumpSceneOptions& options, std::string* description);
// Puts the image's own table headers back and releases the scene.
void RemoveDumpScene();
// One step of a game changing its tables under a reader: pages of a listed instance come and go,
// names, Outers and slots change. For a second thread while a dump runs.
void ChurnDumpScene(uint32_t step);

}  // namespace standin
