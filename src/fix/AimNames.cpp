#include "fix/AimNames.h"

bool FindAimNames(char* out, size_t capacity) {
    if (capacity > 0) out[0] = '\0';
    return false;  // the aiming hook is not part of this build yet, so there is nothing to look for
}
