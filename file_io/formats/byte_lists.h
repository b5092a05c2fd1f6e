#pragma once

#include <cstdint>

#include "file_io/files/file_result.h"
#include "file_io/files/pointer.h"
#include "file_io/formats/lingo_values.h"

// Bytes as Lingo lists of integers. Reading gives 0 to 255; writing takes the low 8 bits of each
// element, and 0 for one that is not a number.

// Throws FileFailure.
LingoValue ReadByteListFile(const char* name);

// Appends up to `count` bytes to the list, or the rest for a negative count. Throws FileFailure,
// also for a count of 0; the pointer then stands behind the last byte that was appended.
void ReadByteListAtPointer(const File& file, std::int32_t count, const HostValue& list);

// When the host has no block for the bytes, these two overwrite and append piece by piece, but do
// not insert.

// Records its code only when it had a block.
FileResult WriteByteListFile(const char* name, const HostValue& list, WriteMode mode);
// Throws FileFailure.
void WriteByteListAtPointer(const File& file, const HostValue& list, WriteMode mode);
