#pragma once

#include <initializer_list>
#include <string_view>

#include "file_io/files/buffer.h"
#include "file_io/files/pointer.h"

// Files named in Lingo's manner, opened and closed within the call. Each throws FileFailure.

Buffer ReadWholeFile(const char* name);

// Replaces the file by the pieces, one after the other.
void OverwriteFile(const char* name, std::initializer_list<std::string_view> pieces);

// An insert goes to the start of the file. A missing file is created in every mode.
void WriteWholeFile(const char* name, std::string_view bytes, WriteMode mode);
