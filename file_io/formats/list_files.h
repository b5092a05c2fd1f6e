#pragma once

#include "file_io/formats/lingo_values.h"

// Whole Lingo lists and property lists in files. `key` is null when Lingo gave none, and an empty
// key enciphers nothing.

// The file is touched only once all its bytes are known. What the format cannot carry is written
// as void; a value that is no list gives a file of the header alone. Throws FileFailure.
void WriteListFile(const char* name, const HostValue& list, const char* key);

// Throws FileResultReadFailed, FileResultWrongKey or FileResultOutOfMemory.
LingoValue ReadListFile(const char* name, const char* key);
