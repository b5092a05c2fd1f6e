#pragma once

#include "file_io/files/buffer.h"

// Whole text files, to and from text as Lingo holds it. Each throws FileFailure; a writer converts
// and enciphers before it touches the file.
//
// `key` is null when Lingo gave none. An empty key enciphers nothing, but the readers tell it from
// no key in how they treat a byte-order mark and whether they convert.

// In the chosen code page.
Buffer ReadTextFile(const char* name, const char* key);
void WriteTextFile(const char* name, const char* text, const char* key);

Buffer ReadUtf8TextFile(const char* name, const char* key);
void WriteUtf8TextFile(const char* name, const char* text, const char* key);

Buffer ReadUtf16TextFile(const char* name);
void WriteUtf16TextFile(const char* name, const char* text);
