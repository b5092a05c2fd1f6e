#pragma once

#include <windows.h>

#include <string>

// Files on a disk, told from the devices, consoles and pipes that open under a file's name too. A
// read of those may wait for good, so every library checks the handle before its first read, and
// checks the name before it opens anything for reading: under Wine a console cannot be opened at
// all, and a client that opens a pipe takes one of its instances.

// Whether a name leads to a device, known without reading it or waiting on one: a name in the
// namespace of pipes or mailslots, a device named whole in the device namespace, or a DOS device
// name (NUL, CON, COM1 and the like) in any folder, with any extension or after it a colon, where
// the system completes it as a device or what it opens is one. A DOS device name that opens a file
// on a volume, or nothing, is a file to readers and writers alike. Every other name, that of a
// volume included, is judged by its handle.
bool NamesDevice(const std::wstring& name);
// The same for a name in the code page of the system's narrow file functions.
bool NamesDevice(const char* name);

// What an open handle leads to.
enum class HandleTarget {
    File,    // a file or a folder on a volume
    Device,  // a character device, a console, a pipe or a mailslot: written like a file, never read
    // A whole volume or disk, which opens like a file and takes reads and writes: nothing reads,
    // writes or cuts it as a file.
    Volume,
};
HandleTarget TargetOf(HANDLE handle);

inline bool IsDiskFile(HANDLE handle) {
    return TargetOf(handle) == HandleTarget::File;
}

// The full path of a name, as Windows completes it; the name itself when it cannot.
std::wstring FullPathOf(const std::wstring& name);

// The full path of a name as every library opens it. One in the long form is full as it is given:
// Windows does not complete it, and so it may name a file whose name ends in a dot or a space.
std::wstring CompletedPath(const std::wstring& name);
// The path in the form that reaches it whatever its length: the long form past the plain form's
// limit, and as it is below it, so that devices and names stay as callers know them.
std::wstring LongFormOf(const std::wstring& path);

// A name in the code page of the system's narrow file functions, in UTF-16; empty when it cannot
// be converted.
std::wstring WideFileName(const char* name);
