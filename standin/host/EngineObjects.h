// The engine data's object writer, shared by the parts of its build (EngineData.cpp, EngineAimData.cpp):
// the table builder of the build in progress and the engine's own object header, classes, functions
// and default objects.
#pragma once
#include <cstdint>

#include "ObjectTables.h"

namespace standin {
namespace enginedata {

// The shared table builder and what only the engine data keeps.
struct Builder : TableBuilder {
    int32_t linkerIndex = 0;
    int nullNames = 0;   // null GNames entries (gaps before names placed far away)
};
extern Builder* B;       // during BuildEngineData only

int AddName(const char* text, bool ownPage = false);
// 16-bit entry; its key is the name's ASCII form for look-ups ("?" for other characters).
int AddWideName(const wchar_t* text);
int AddAsciiAsWide(const char* text);
int Name(const char* text);
uint32_t MakeObject(uint32_t size, uint32_t cls, uint32_t outer, int name, int number = 0, bool ownPage = false);
uint32_t ClassNamed(const char* name);
// The class of that name, made (in its package) when there is none yet.
uint32_t MakeClass(const char* name);
uint32_t MakeFunction(uint32_t outer, const char* name, bool withParameter);
// The default object of every class.
void MakeDefaults();

}  // namespace enginedata
}  // namespace standin
