// The reference build's byte signatures: written into the image, checked, corrupted and restored.
#pragma once
#include <cstdint>

namespace standin {

// Writes all rows (wildcards filled with this install's bytes). Run after the code and tables they
// overlap have been written, so that the row bytes are the last word.
void WriteSignatureRows();

}  // namespace standin
