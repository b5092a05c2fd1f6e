#pragma once

#include <optional>
#include <string>
#include <vector>

#include "file_io/files/file_result.h"
#include "host/file.h"
#include "host/file_replacement.h"

// Without one of the last two, only a file that exists is opened.
enum OpenFlags : int {
    OpenFlagRead = 0x01,
    OpenFlagWrite = 0x02,
    OpenFlagCreateAlways = 0x04,
    OpenFlagOpenAlways = 0x10,  // wins over OpenFlagCreateAlways
};

// A file, not a folder.
bool IsExistingFile(const std::wstring& path);

// The folders made for a file that is to be written, removed again, innermost first, unless the
// file is kept: a name that cannot be written leaves no folder behind. A folder that holds
// anything by then stays.
class NewFolders {
public:
    // Makes the missing folders of the file, unless it exists. Throws FileResultFolderFailed, and
    // leaves no folder then either.
    explicit NewFolders(const std::wstring& path);
    NewFolders(const NewFolders&) = delete;
    NewFolders& operator=(const NewFolders&) = delete;
    ~NewFolders() { Remove(); }

    // The file is there: its folders stay.
    void Keep() { made.clear(); }

private:
    void Remove();

    // Outermost first.
    std::vector<std::wstring> made;
};

// A file opened for this handle alone, for a write that may yet fail. A missing file is created,
// with its folders, only for writing. For reading, a device or a pipe is missing too. A volume or a
// whole disk is missing for reading and cannot be opened for writing. Unless the file is kept, the
// folders that the open made go again when this does, if empty, and so does the file where the
// open created it, so that a write that fails leaves nothing that it made; a file that was there
// stays, as the write left it. The file goes through the handle that created it, before that lets
// go of it, never by its name: a file that another process puts at the name afterwards stays.
class PendingFile {
public:
    // Throws `missing`, FileResultFolderFailed or FileResultOpenFailed.
    PendingFile(const std::wstring& path, int flags, FileResult missing = FileResultReadFailed);
    PendingFile(const PendingFile&) = delete;
    PendingFile& operator=(const PendingFile&) = delete;
    ~PendingFile();

    const File& operator*() const { return file; }

    // The file is written: it stays, with its folders, and is handed over.
    File Keep();

private:
    std::optional<NewFolders> folders;
    // After the folders, so that it is closed, and gone if it goes, before they are removed.
    File file;
    bool created = false;
};

// Opens a file, as PendingFile does, and keeps it.
File OpenFileWithFlags(const std::wstring& path, int flags,
                       FileResult missing = FileResultReadFailed);

// Opens a file that others may read and write meanwhile, and creates no folder. Empty on failure,
// for a volume or a whole disk, and for reading a device or a pipe, which is written like a file.
File OpenShared(const std::wstring& path, DWORD access, DWORD disposition = OPEN_EXISTING);

// Opens an existing file for reading and writing that others may only read meanwhile: until it is
// closed, no other handle writes it, and nothing that would write it opens it, another handle of
// this process included. It comes once no save is between letting go of it and its rename, which
// this open then refuses; where that is not known within the patience, it does not come. Empty on
// failure, as for a file in use, and for anything but a file.
File OpenHeld(const std::wstring& path, TurnPatience& patience);
