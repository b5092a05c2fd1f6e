#pragma once

#include <cstdint>
#include <string_view>

#include "file_io/files/buffer.h"
#include "host/file.h"

// Moving the pointer of an open file, and reading and writing there.

enum WriteMode { WriteOverwrite, WriteAppend, WriteInsert };

// -1 when Windows fails or a Lingo integer cannot hold the position.
std::int32_t TellPointer(const File& file);

// `from` counts by its first letter: "begin" or "start", "end", and otherwise the pointer.
bool MovePointerFrom(const File& file, std::int32_t distance, const char* from);

// Throws FileResultReadFailed.
std::int64_t GetRemainingBytes(const File& file);

// Up to `count` bytes. Throws FileResultReadFailed or FileResultOutOfMemory.
Buffer ReadAtPointer(const File& file, std::int64_t count);

// An append or insert leaves the pointer at the end of the file; one that fails leaves the file as
// it was. An insert that has bytes to move records how reading them went.
// Throws FileResultWriteFailed, and for an insert also what ReadAtPointer throws.
void WriteAtPointer(const File& file, std::string_view bytes, WriteMode mode);
