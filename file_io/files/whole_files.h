#pragma once

#include <functional>
#include <initializer_list>
#include <string>
#include <string_view>

#include "file_io/files/buffer.h"
#include "file_io/files/pointer.h"

// Files named in Lingo's manner, opened and closed within the call. Each throws FileFailure.

Buffer ReadWholeFile(const char* name);

// Writes a file anew: `write` fills a new file from its start, and the new file takes the old
// one's place only once it is whole and on the disk, so that a failure leaves the old one as it
// was. Where Windows will not replace the file, `openInPlace` opens it, emptied, for `write`, which
// starts once no other save is between letting go of the file and its rename.
// Throws FileResultWriteFailed, and what the two throw.
void ReplaceWholeFile(const std::wstring& path, const std::function<File()>& openInPlace,
                      const std::function<void(const File&)>& write);

// Replaces the file, as ReplaceWholeFile does, by the pieces one after the other, or by what
// `write` writes. A missing file is created with its folders.
void OverwriteFile(const char* name, std::initializer_list<std::string_view> pieces);
void OverwriteFile(const char* name, const std::function<void(const File&)>& write);

// An insert goes to the start of the file. A missing file is created in every mode.
void WriteWholeFile(const char* name, std::string_view bytes, WriteMode mode);
