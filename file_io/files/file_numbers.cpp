/*
 * Keeps the open files in one map for the whole process, which owns them. Opening adds an entry,
 * lookup lends a reference to it, and erasing it destroys the File and so closes the handle.
 */
#include "file_io/files/file_numbers.h"

#include <map>

#include "file_io/files/names.h"
#include "file_io/files/opening.h"
#include "host/file_replacement.h"

namespace {

std::map<std::int32_t, File> openFiles;
const File noFile;

}  // namespace

std::int32_t OpenFileByMode(const char* name, std::string_view mode) {
    const int writing = mode.find_first_of("wW") != mode.npos ? OpenFlagWrite : 0;
    File file =
        OpenFileWithFlags(ToWideFileName(name), OpenFlagRead | writing | OpenFlagOpenAlways);
    if (writing)
        WaitOutRename(file);
    // Taken before the move below, which leaves `file` empty.
    const std::int32_t number = HandleToLong(file.Handle());
    openFiles.emplace(number, std::move(file));
    return number;
}

// The reference holds until its own number is closed, since std::map leaves entries in place when
// others come or go.
const File& FileByNumber(std::int32_t number) {
    const auto found = openFiles.find(number);
    return found != openFiles.end() ? found->second : noFile;
}

void CloseFileByNumber(std::int32_t number) {
    openFiles.erase(number);
}
