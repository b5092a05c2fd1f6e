#pragma once

#include <cstdint>
#include <string_view>

#include "file_io/files/buffer.h"
#include "file_io/files/pointer.h"

// Text in an open file. Bytes pass unconverted, and a character is a byte.

// The readers give the empty text on failure and record their code.

// A negative count reads the rest. Records nothing when the count, or that rest, is zero.
Buffer ReadTextAtPointer(const File& file, std::int32_t count);
// CR, LF, CR LF and LF CR each end a line. Every failure is FileResultNotFound, which is what
// loops over a file wait for.
Buffer ReadLineAtPointer(const File& file);
// The text before the delimiter; the pointer goes behind it, or stays if there is none.
Buffer ReadChunkAtPointer(const File& file, std::string_view delimiter);

enum SeekSide { SeekBefore, SeekAfter };

// Like ReadChunkAtPointer, it ignores ASCII case and never finds a text of more than 256 bytes.
bool SeekText(const File& file, std::string_view text, SeekSide side);

// Throws as WriteAtPointer does.
void WriteLineAtPointer(const File& file, std::string_view text, WriteMode mode);

// Without a mark at the pointer, the pointer goes to the start of the file, wherever it was.
bool ReadUtf8HeaderAtPointer(const File& file);
