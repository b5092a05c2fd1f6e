#pragma once

#include <cstdint>
#include <string_view>

#include "file_io/files/file_result.h"

enum ByteOrder { ByteOrderLittleEndian, ByteOrderBigEndian };
enum ReturnStyle { ReturnStyleWindows, ReturnStyleMac, ReturnStyleUnix };

// What all instances share, from the loading of the library to its unloading.
struct Settings {
    FileResult fileResult = FileResultSuccess;
    std::int32_t fileCodePage = 0;  // the system's
    ByteOrder byteOrder = ByteOrderLittleEndian;
    ReturnStyle returnStyle = ReturnStyleWindows;
    bool unicodeHost = false;  // whether Lingo's strings are UTF-8
    std::int32_t wrongKeyCount = 0;
};
inline constinit Settings settings;

// Leaves the code for kfFileResult, and returns it.
inline FileResult SetFileResult(FileResult code) {
    return settings.fileResult = code;
}

// Attempt, with the code left for kfFileResult.
template <class Work>
FileResult AttemptAndRecord(Work&& work) {
    return SetFileResult(Attempt(work));
}

// Only the first letter of a name counts, and an unknown name stands for the default.
void SetByteOrder(const char* name);
void SetReturnStyle(const char* name);

// Takes Director 11 and later for a Unicode host, judging by two characters of the version.
void CheckHostVersion(std::string_view version);
