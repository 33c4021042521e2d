// The object-dump scenario: engine tables made for the object dump (--dump-scene), installed after the
// image is built and before any plug-in loads, and a description of what the scene holds for the tests.
#pragma once
#include <string>

struct DumpOptions {
    std::string scene;           // --dump-scene KIND (standin/host/DumpScene.h); empty: the engine's own tables
    std::wstring description;    // --dump-description FILE: what the scene holds, for tests
};
