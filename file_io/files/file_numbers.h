#pragma once

#include <cstdint>
#include <string_view>

#include "host/file.h"

// The files that Lingo holds open. A file's number is its Windows handle, but only numbers handed
// out here are honoured, so no script can touch another handle of the host. The files outlive
// every instance; those that Lingo leaves open are closed when the library is unloaded.

constexpr std::int32_t NoFileNumber = 0;

// Opens for reading, and also for writing if the mode has a "w". Throws as OpenFileWithFlags does.
std::int32_t OpenFileByMode(const char* name, std::string_view mode);

// An empty File for a number that is not open.
const File& FileByNumber(std::int32_t number);

void CloseFileByNumber(std::int32_t number);
