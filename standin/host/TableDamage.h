// Where the engine tables and their sacrificial entries are, for DamageEngineTables.
#pragma once
#include <cstdint>

namespace standin {

struct TableDamageSetup {
    uint32_t namesData;            // GNames element array (page aligned)
    int32_t namesCount;
    uint32_t objectsData;          // GObjObjects slot array (committed pages inside a larger reservation)
    int32_t objectsCount;
    int firstGeneratedName;        // generated names: [first, end)
    int endGeneratedName;
    int firstGeneratedObject;      // generated objects: slots [first, end)
    int endGeneratedObject;
    uint32_t victimNameEntry;      // a generated FNameEntry on a page of its own
    uint32_t victimObject;         // a generated object on a page of its own
};

void RememberTableDamageSetup(const TableDamageSetup& setup);

}  // namespace standin
