/*
 * Computes an MD5 digest with functions looked up by name in advapi32 at run time, and writes its
 * sixteen bytes as 32 lowercase hexadecimal digits.
 */
#include "standin_host/system_md5.h"

#include <windows.h>

#include <cstdio>

namespace standin {
namespace {

// No header declares this record or the functions that take it.
struct Md5Context {
    ULONG state[6];
    unsigned char input[64];
    // MD5Final leaves the result here, and SystemMd5 reads it from here.
    unsigned char digest[16];
};

template <class... Args>
void CallAdvapi(const char* name, Args... args) {
    static const HMODULE advapi = LoadLibraryW(L"advapi32.dll");
    const auto function = reinterpret_cast<void*>(GetProcAddress(advapi, name));
    reinterpret_cast<void(WINAPI*)(Args...)>(function)(args...);
}

}  // namespace

std::string SystemMd5(std::string_view bytes) {
    Md5Context context;
    CallAdvapi("MD5Init", &context);
    CallAdvapi("MD5Update", &context, bytes.data(), bytes.size());
    CallAdvapi("MD5Final", &context);

    std::string text;
    for (const unsigned char byte : context.digest) {
        // Two digits and the terminator: byte 10 becomes "0a".
        char digits[3];
        std::snprintf(digits, sizeof digits, "%02x", byte);
        text += digits;
    }
    return text;
}

}  // namespace standin
