/*
 * Opens a file by name, does one whole read or write and closes it. Overwrites go through
 * ReplaceWholeFile, which fills a new file and writes in place only if that is refused; appends
 * and inserts change the file itself through a PendingFile. What was created on the way stays only
 * once Keep is reached.
 */
#include "file_io/files/whole_files.h"

#include "file_io/files/file_result.h"
#include "file_io/files/names.h"
#include "file_io/files/opening.h"
#include "host/file_replacement.h"

Buffer ReadWholeFile(const char* name) {
    const File file = OpenFileWithFlags(ToWideFileName(name), OpenFlagRead, FileResultNoSuchFile);
    return ReadAtPointer(file, Require(file.Length(), FileResultReadFailed));
}

void ReplaceWholeFile(const std::wstring& path, const std::function<File()>& openInPlace,
                      const std::function<void(const File&)>& write) {
    TurnPatience patience;
    const Placement placement = ReplaceFileContent(
        path,
        [&](const File file) {
            write(file);
            Require(file.Commit(), FileResultWriteFailed);
        },
        patience);
    if (placement == Placement::Placed)
        return;
    // Any outcome but a refusal ends here, before openInPlace can empty the old file.
    Require(placement == Placement::Refused, FileResultWriteFailed);
    const File file = openInPlace();
    WaitOutRename(file, patience);
    // `write` may already have run on the new file, so it must be able to produce the same bytes
    // again.
    write(file);
}

void OverwriteFile(const char* name, std::initializer_list<std::string_view> pieces) {
    OverwriteFile(name, [pieces](const File& file) {
        for (const std::string_view piece : pieces) {
            if (!piece.empty())
                WriteAtPointer(file, piece, WriteOverwrite);
        }
    });
}

void OverwriteFile(const char* name, const std::function<void(const File&)>& write) {
    const std::wstring path = ToWideFileName(name);
    // Lives across the replacement, so that a throw from it removes the folders made here.
    NewFolders folders(path);
    ReplaceWholeFile(
        path, [&] { return OpenFileWithFlags(path, OpenFlagWrite | OpenFlagCreateAlways); }, write);
    folders.Keep();
}

void WriteWholeFile(const char* name, std::string_view bytes, WriteMode mode) {
    if (mode == WriteOverwrite)
        return OverwriteFile(name, {bytes});
    // Only an insert has to read, for the bytes that it shifts.
    const int reading = mode == WriteInsert ? OpenFlagRead : 0;
    PendingFile file(ToWideFileName(name), reading | OpenFlagWrite | OpenFlagOpenAlways);
    WaitOutRename(*file);
    // A throw here skips Keep, and the destructor then deletes the file if this call created it.
    WriteAtPointer(*file, bytes, mode);
    file.Keep();
}
