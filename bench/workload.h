#pragma once

#include <algorithm>
#include <cstddef>
#include <string>

#include "standin_host/noise.h"

// What the cipher and digest benchmarks and their OpenSSL yardstick work on alike, so that their
// times compare. The yardstick is a native program outside Wine; scripts/bench runs it and hands
// its seconds to the bench in the environment.

constexpr std::size_t MiB = 1024 * 1024;

constexpr std::size_t WorkloadSize = 64 * MiB;
constexpr char WorkloadKey[] = "sixteen byte key";

// Noise without a zero byte, so that the same bytes also make a text.
inline std::string WorkloadBytes() {
    std::string bytes = standin::Noise(WorkloadSize);
    std::ranges::replace(bytes, '\0', '0');
    return bytes;
}

// The environment variable that holds the seconds of one of OpenSSL's functions, and its name in
// the bench's table.
struct YardstickFigure {
    const char* variable;
    const char* yardstickName;
};

constexpr YardstickFigure OpenSslMd5{"OPENSSL_MD5_SECONDS", "OpenSSL i386 MD5"};
constexpr YardstickFigure OpenSslCbcEncrypt{"OPENSSL_CBC_ENCRYPT_SECONDS",
                                            "OpenSSL i386 CBC encipher"};
constexpr YardstickFigure OpenSslCbcDecrypt{"OPENSSL_CBC_DECRYPT_SECONDS",
                                            "OpenSSL i386 CBC decipher"};
constexpr YardstickFigure OpenSslEcbEncrypt{"OPENSSL_ECB_ENCRYPT_SECONDS",
                                            "OpenSSL i386 ECB encipher"};
constexpr YardstickFigure OpenSslEcbDecrypt{"OPENSSL_ECB_DECRYPT_SECONDS",
                                            "OpenSSL i386 ECB decipher"};

// Set instead of those where Wine runs in an emulator: emulated figures compare nothing, so those
// rows are left out.
constexpr char WineEmulated[] = "WINE_EMULATED";
