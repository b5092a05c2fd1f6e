/*
 * Times vexoMD5 on a long text and a large file against advapi32 and OpenSSL. `digest` holds the
 * expected result for the current input, and the timed lambdas read it by reference, so each block
 * sets it first.
 */
#include "bench/bench.h"
#include "standin_host/system_md5.h"

using namespace standin;

void BenchDigests(Bench& bench) {
    const Value md5 = bench.xtra("vexoMD5").call("new");
    Value digest;
    const auto digestFile = [&] {
        Expect(md5.call("getFileMD5", bench.path("large.bin")) == digest);
    };
    {
        const Value text = Noise(64 * MiB);
        digest = SystemMd5(text.text());
        bench.SpeedAtLeast(
            1, "getStringMD5, 64 MiB", [&] { Expect(md5.call("getStringMD5", text) == digest); },
            "advapi32's MD5", [&] { SystemMd5(text.text()); });
    }
    {
        const std::string bytes = WorkloadBytes();
        const Value text = bytes;
        digest = SystemMd5(bytes);
        bench.SpeedOfOpenSslAtLeast(
            1, "getStringMD5, 64 MiB", [&] { Expect(md5.call("getStringMD5", text) == digest); },
            OpenSslMd5);
    }
    {
        const std::string bytes = Noise(256 * MiB);
        digest = SystemMd5(bytes);
        bench.put("large.bin", bytes);
        bench.SpeedAtLeast(0.9, "getFileMD5, 256 MiB", digestFile, "advapi32's MD5",
                           [&] { SystemMd5(bytes); });
    }
    // Needs large.bin and `digest` from the block above, whose own copy of the bytes is freed by
    // now.
    bench.MemoryStaysFlat("getFileMD5, 256 MiB", digestFile);
}
