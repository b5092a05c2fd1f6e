#include "file_io/files/whole_files.h"

#include "file_io/files/file_result.h"
#include "file_io/files/names.h"
#include "file_io/files/opening.h"

Buffer ReadWholeFile(const char* name) {
    const File file = OpenFileWithFlags(ToWideFileName(name), OpenFlagRead, FileResultNoSuchFile);
    return ReadAtPointer(file, Require(file.Length(), FileResultReadFailed));
}

void OverwriteFile(const char* name, std::initializer_list<std::string_view> pieces) {
    const File file = OpenFileWithFlags(ToWideFileName(name), OpenFlagWrite | OpenFlagCreateAlways);
    for (const std::string_view piece : pieces) {
        if (!piece.empty())
            WriteAtPointer(file, piece, WriteOverwrite);
    }
}

void WriteWholeFile(const char* name, std::string_view bytes, WriteMode mode) {
    if (mode == WriteOverwrite)
        return OverwriteFile(name, {bytes});
    const int reading = mode == WriteInsert ? OpenFlagRead : 0;
    const File file =
        OpenFileWithFlags(ToWideFileName(name), reading | OpenFlagWrite | OpenFlagOpenAlways);
    WriteAtPointer(file, bytes, mode);
}
