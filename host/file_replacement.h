#pragma once

#include <windows.h>

#include <functional>
#include <string>

#include "host/file.h"

// Windows' code for a user whose share of a volume is full, which this compiler's headers lack.
#ifndef ERROR_DISK_QUOTA_EXCEEDED
#define ERROR_DISK_QUOTA_EXCEEDED 1295L
#endif

// Replacing a whole file so that no failure loses it. The new content goes into a new file beside
// the file that the name opens, on the same volume, and takes that file's place in one rename once
// it is on the disk: a reader sees the old file or the new one, never none and never a part.

enum class Placement {
    Placed,  // the target holds the new content
    Failed,  // the target is as it was, and GetLastError says why
    // Windows replaces no file here: the target is a folder, a device, a file with other names,
    // read-only or in use, its security cannot be given to a new file, or its folder is closed to
    // new files. The target is as it was, and may still be written in place.
    Refused,
};

// The time that one call may wait for turns at renames into files, in all: each of its waits takes
// what its earlier waits left of one patience, so that the call holds its thread no longer however
// often it waits. Only waiting spends it: a call that has written for long still waits out a turn
// that another holds as it comes to its rename.
class TurnPatience {
public:
    // Waits for the turn until what is left of the patience is spent, and spends the time waited;
    // once it is all spent, only a turn that is free is taken. Answers as WaitForSingleObject.
    DWORD WaitFor(HANDLE turn);

private:
    DWORD spent = 0;
};

// Owns a new file beside a target, and deletes it unless it takes the target's place; holds it
// open too, until a writer takes it over. A file left by a process that died has a name that
// begins with (the start of) the target's and ends in ".tmp", so it is never taken for the target.
class FileReplacement {
public:
    explicit FileReplacement(const std::wstring& target);
    FileReplacement(const FileReplacement&) = delete;
    FileReplacement& operator=(const FileReplacement&) = delete;
    ~FileReplacement();

    // Whether there is a new file, empty and open for writing alone.
    explicit operator bool() const { return static_cast<bool>(file); }
    // The writer closes it once it has written the file and flushed it.
    File TakeFile();

    // Puts the written, flushed and closed new file in the target's place. An existing target
    // keeps its attributes, its security and the spelling of its name, and a link to it keeps
    // leading to it. Without a new file, it tells why there is none: a full volume or quota fails,
    // and anything else is a refusal. A refused new file is deleted before this returns, so that
    // its room on the volume is free for writing the target in place. The rename waits for the
    // target's turn at renames within the patience, and goes ahead without it after that.
    Placement Place(TurnPatience& patience);
    // The same for a writer that holds the target open while it fills the new file, so that no
    // other writer changes the target meanwhile: Windows renames no file over one that is open, so
    // `held` is closed just before the rename, in the target's turn at renames, and no other
    // save's rename lands between the two. The new content is made from what `held` holds, so it
    // takes the target's place only in that turn: where the turn cannot be had, or does not come
    // within the patience, this fails and `held` stays open. Without a new file, `held` stays open
    // too.
    Placement Place(File& held, TurnPatience& patience);

private:
    Placement NoReplacement() const;
    Placement Rename();
    void Discard();

    // The file that gets the new content: the one that the name opens, spelled as on the disk.
    std::wstring target;
    std::wstring replacement;
    File file;
    bool placed = false;
    // Why no new file was made.
    DWORD creationError = ERROR_NOT_SUPPORTED;
};

// For a writer that has just opened a file to write it in place: waits, within the patience at
// most, while a save is between letting go of the file and renaming a new one into its place. That
// rename then meets this open and is refused, so that what the writer writes is not put out by a
// content made before it. False where the wait ends without the file's turn at renames, or it
// cannot be had: a rename may then still be on its way.
bool WaitOutRename(const File& opened, TurnPatience& patience);
// The same for a call that waits for no other turn.
bool WaitOutRename(const File& opened);

// The whole of a replacement, for every writer: `write` takes over the new file, fills it, flushes
// it and closes it; the new file then takes the target's place. A failure that
// `write` throws leaves the target as it was and the new file gone, and so does Failed. On Refused
// the new file is gone too, and the target, as it was, may be written in place.
Placement ReplaceFileContent(const std::wstring& target, const std::function<void(File)>& write,
                             TurnPatience& patience);
