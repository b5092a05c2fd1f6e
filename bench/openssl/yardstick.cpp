// Times OpenSSL's own i386 code on the bench's bytes and prints the shortest of a few runs of each
// function as an environment variable: OPENSSL_MD5_SECONDS=0.112. A native 32-bit Linux program,
// built and run by scripts/bench outside Wine; it is not shipped.

#define OPENSSL_SUPPRESS_DEPRECATED  // the block functions are the ones to compare with

#include <openssl/blowfish.h>
#include <openssl/md5.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <limits>

#include "bench/workload.h"

namespace {

constexpr int Runs = 7;

double Seconds(const std::function<void()>& work) {
    using Clock = std::chrono::steady_clock;
    double shortest = std::numeric_limits<double>::infinity();
    for (int run = 0; run < Runs; ++run) {
        const auto start = Clock::now();
        work();
        shortest = std::min(shortest, std::chrono::duration<double>(Clock::now() - start).count());
    }
    return shortest;
}

}  // namespace

int main() {
    const std::string bytes = WorkloadBytes();
    const auto* in = reinterpret_cast<const unsigned char*>(bytes.data());
    std::string result(bytes.size(), '\0');
    auto* out = reinterpret_cast<unsigned char*>(result.data());

    BF_KEY key;
    BF_set_key(&key, sizeof WorkloadKey - 1, reinterpret_cast<const unsigned char*>(WorkloadKey));
    const auto chained = [&](int direction) {
        unsigned char iv[BF_BLOCK] = {};
        BF_cbc_encrypt(in, out, bytes.size(), &key, iv, direction);
    };
    const auto codebook = [&](int direction) {
        for (std::size_t at = 0; at < bytes.size(); at += BF_BLOCK)
            BF_ecb_encrypt(in + at, out + at, &key, direction);
    };

    const std::pair<const YardstickFigure&, std::function<void()>> figures[] = {
        {OpenSslMd5, [&] { MD5(in, bytes.size(), out); }},
        {OpenSslCbcEncrypt, [&] { chained(BF_ENCRYPT); }},
        {OpenSslCbcDecrypt, [&] { chained(BF_DECRYPT); }},
        {OpenSslEcbEncrypt, [&] { codebook(BF_ENCRYPT); }},
        {OpenSslEcbDecrypt, [&] { codebook(BF_DECRYPT); }},
    };
    for (const auto& [figure, work] : figures)
        std::printf("%s=%.6f\n", figure.variable, Seconds(work));
}
