#pragma once

#include <string_view>

#include "file_io/files/buffer.h"

// Files enciphered as a whole and marked by a trailer. Keys have at least one byte, and nothing
// detects a wrong one. All but the last throw FileFailure.

enum Direction { Encrypting, Decrypting };

// Works in constant memory on a file of any size: in place if `targetName` is null or names the
// source. The target, the source included, is replaced as a whole, and stays as it was when that
// fails. A source that Windows will not replace is transformed where it lies; when that fails
// part-way, what was changed is changed back as far as the disk allows, and the bytes that a
// decryption cuts off after the plain data (the padding and the trailer) are held meanwhile.
// Decrypting takes a file without a trailer for a keyed text file, and refuses one whose length
// is no whole number of cipher blocks, which keyed text always is: that file was never enciphered.
void TransformFileBF(const char* sourceName, std::string_view key, const char* targetName,
                     Direction direction);

void WriteTextFileBF(const char* name, std::string_view text, std::string_view key);
Buffer ReadTextFileBF(const char* name, std::string_view key);

bool HasEncryptedTrailer(const char* name);
