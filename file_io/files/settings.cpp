/*
 * Translates the names and the version text it is given into fields of the one shared `settings`,
 * so a choice holds for all instances.
 */
#include "file_io/files/settings.h"

#include "host/ascii.h"

void SetByteOrder(const char* name) {
    settings.byteOrder = ToLowerAscii(*name) == 'm' ? ByteOrderBigEndian : ByteOrderLittleEndian;
}

void SetReturnStyle(const char* name) {
    const char initial = ToLowerAscii(*name);
    settings.returnStyle = initial == 'm'   ? ReturnStyleMac
                           : initial == 'u' ? ReturnStyleUnix
                                            : ReturnStyleWindows;
}

void CheckHostVersion(std::string_view version) {
    // "11.5" passes, while "10.1" fails at its '0' and "9.0" at its point. As signed characters,
    // bytes from 0x80 up are negative and fail too.
    const auto atLeastOne = [](signed char character) { return character >= '1'; };
    if (version.size() >= 2 && atLeastOne(version[0]) && atLeastOne(version[1]))
        settings.unicodeHost = true;
}
