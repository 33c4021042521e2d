/*
 * Builds the engine data's objects into the arena of the table builder `B`: names, generic objects
 * with the engine's header, classes, functions and each class's default object. `MakeObject`
 * writes every header and records the object in `B->slots`. `MakeClass`, `MakeFunction` and
 * `MakeDefaults` build on it and look classes up by name. `MakeDefaults` needs every class made
 * first.
 */
#include "EngineObjects.h"

#include <cstring>
#include <string>

#include "EngineInternal.h"
#include "GameClasses.h"
#include "HostLayout.h"

namespace standin {
namespace enginedata {

// Every function below dereferences it, so they may run only while it is set.
Builder* B = nullptr;

int AddName(const char* text, bool ownPage) { return B->Name(text, ownPage); }

int AddWideName(const wchar_t* text) {
    std::string key;
    // Characters at or above 0x80 become '?', so "Zé" gets the key "Z?".
    for (const wchar_t* p = text; *p; ++p) key += *p < 0x80 ? static_cast<char>(*p) : '?';
    return B->WideName(text, key);
}

int AddAsciiAsWide(const char* text) {
    std::wstring wide(text, text + std::strlen(text));
    return AddWideName(wide.c_str());
}

int Name(const char* text) { return B->Name(text); }

uint32_t MakeObject(uint32_t size, uint32_t cls, uint32_t outer, int name, int number, bool ownPage) {
    const uint32_t object = ownPage ? B->AllocPages(size) : B->Alloc(size, 16);
    // A failed allocation takes no slot, so internal indices stay dense.
    if (!object) return 0;
    // Name index modulo 64 picks one of 64 tables 0x40 apart: name 70 gives 0x1E40000 + 6 * 0x40 =
    // 0x1E40180.
    Field<uint32_t>(object, ObjVtable) = 0x1E40000 + (name % 64) * 0x40;   // some table of the class
    // The object's internal index is its position in `slots`, filled at the push below.
    Field<int32_t>(object, ObjInternalIndex) = static_cast<int32_t>(B->slots.size());
    Field<uint64_t>(object, ObjFlags) = 0x0000000400000001ull;
    Field<uint32_t>(object, ObjLinker) = B->linker;
    Field<int32_t>(object, ObjLinkerIndex) = B->linkerIndex++;
    Field<uint32_t>(object, ObjOuter) = outer;
    Field<int32_t>(object, ObjNameIndex) = name;
    Field<int32_t>(object, ObjNameNumber) = number;
    Field<int32_t>(object, ObjNetIndex) = -1;
    Field<uint32_t>(object, ObjClass) = cls;
    // Object bodies start with plain values (floats), not names or object pointers.
    Field<float>(object, 0x3C) = 1.0f;
    Field<float>(object, 0x40) = 256.0f;
    Field<float>(object, 0x44) = -1.0f;
    Field<float>(object, 0x48) = 0.5f;
    B->slots.push_back(object);
    return object;
}

namespace {

const char* PackageOf(const std::string& cls) { return PackageOfClass(cls, true); }

}  // namespace

uint32_t ClassNamed(const char* name) { return B->ClassNamed(name); }

uint32_t MakeClass(const char* name) {
    // A repeated name returns the first class, so classes are never duplicated.
    if (const uint32_t existing = ClassNamed(name)) return existing;
    const uint32_t classClass = ClassNamed("Class");
    const uint32_t cls = MakeObject(0x200, classClass, B->packages[PackageOf(name)], Name(name));
    if (!cls) return 0;
    // Any class made while "Class" does not exist yet also becomes its own class.
    if (!classClass) Field<uint32_t>(cls, ObjClass) = cls;   // the meta-class is its own class
    B->classes[name] = cls;
    return cls;
}

uint32_t MakeFunction(uint32_t outer, const char* name, bool withParameter) {
    const uint32_t function = MakeObject(FunctionObjectSize, ClassNamed("Function"), outer, Name(name));
    if (!function) return 0;
    Field<uint32_t>(function, FunctionFlagsOffset) = 0x00020802;
    // The parameter is tied to the function only through its outer.
    if (withParameter) MakeObject(0x80, ClassNamed("FloatProperty"), function, Name("DeltaTime"));
    return function;
}

void MakeDefaults() {
    // Classes made after this call get no default object.
    for (const auto& entry : B->classes) {
        const std::string name = "Default__" + entry.first;
        const uint32_t object = MakeObject(0x800, entry.second, B->packages[PackageOf(entry.first)], Name(name.c_str()));
        B->defaults[entry.second] = object;
    }
}

}  // namespace enginedata
}  // namespace standin
