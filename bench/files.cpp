/*
 * Times KessFile's scans, byte lists, list files and encryption, each against a yardstick that
 * does the least possible work for the same result. The parts first put their input into the
 * scratch folder, then hand the Bench lambdas that call the library and check what comes back.
 * Several steps leave files that later ones read, so their order matters within a part. The list
 * part also patches one of the library's imports to keep waiting for the disk out of a comparison.
 */
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <utility>

#include "bench/bench.h"
#include "host/value_services.h"
#include "host/windows_handle.h"
#include "tests/support/import_patch.h"

using namespace standin;

namespace {

// The library as Windows has loaded it, for patching its imports.
constexpr char KessFileModule[] = "KessFile.x32";

double SecondsNow() {
    LARGE_INTEGER frequency, now;
    QueryPerformanceFrequency(&frequency);
    QueryPerformanceCounter(&now);
    return static_cast<double>(now.QuadPart) / frequency.QuadPart;
}

// The yardstick of the scans: what one ReadFile of one byte costs.
double SecondsPerByteRead(const std::string& path) {
    // Each run reads on from where the last one stopped, without going back. Seven runs need 112
    // KiB, well within the 16 MiB file.
    constexpr std::size_t Sample = 16 * 1024;
    // Opened without sharing, so the handle has to be closed, as it is on return, before the
    // library opens the same file.
    const OwnedFileHandle file(
        CreateFileA(path.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr));
    const auto readSample = [&] {
        char byte;
        DWORD count = 0;
        for (std::size_t i = 0; i < Sample; ++i)
            Expect(ReadFile(file.Get(), &byte, 1, &count, nullptr) && count == 1);
    };
    return Bench::Seconds(readSample) / Sample;
}

void BenchScans(Bench& bench) {
    constexpr std::size_t Size = 16 * MiB;
    constexpr std::size_t LineSize = 80;
    constexpr std::size_t LinesRead = 2000;
    constexpr std::string_view Words = "The end of it is not near yet, and so the text goes on. ";
    std::string line;
    while (line.size() < LineSize)
        line += Words;
    // The 56 characters of Words go in twice, which makes 112. Cutting at 78 and adding the line
    // break gives exactly 80.
    line.replace(LineSize - 2, line.npos, "\r\n");
    std::string text;
    // Stops at the first whole line past 16 MiB: 209,716 lines, or 16,777,280 bytes.
    while (text.size() < Size)
        text += line;
    // The lines hold "The end" but never with a full stop after it, so a search for "the end."
    // meets false starts all the way and matches only here, if it ignores case.
    bench.put("large.txt", text + "THE END.");
    bench.put("small.txt", text.substr(0, LinesRead * LineSize));

    const double perByte = SecondsPerByteRead(bench.path("large.txt"));
    const auto row = [&](const char* name, const char* fileName, std::size_t bytes, double target,
                         auto scan) {
        const Value file = bench.call("kfGetFile", fileName, "r");
        const double seconds = Bench::Seconds([&] {
            // Every run starts from the beginning of the file, or the second would find nothing
            // left to scan.
            bench.call("kfMovePointer", file, 0, "start");
            scan(file);
        });
        bench.call("kfCloseFile", file);
        // What the same bytes would cost one by one, over what the scan took. At a microsecond a
        // byte, 160,000 bytes make 0.16 seconds, so a target of 10 allows 0.016.
        bench.Report(name, "speed of one ReadFile per byte", perByte * bytes / seconds,
                     Bench::Bound::AtLeast, target);
    };
    const auto readLines = [&](const Value& file) {
        // 78 characters, as the line comes back without its two-character line break.
        for (std::size_t i = 0; i < LinesRead; ++i)
            Expect(bench.call("kfReadLine", file).text().size() == LineSize - 2);
    };
    row("kfSeekTo, 16 MiB", "@large.txt", text.size(), 200,
        [&](const Value& file) { Expect(bench.call("kfSeekTo", file, "the end.") == 1); });
    row("kfReadChunk, 16 MiB", "@large.txt", text.size(), 200, [&](const Value& file) {
        Expect(bench.call("kfReadChunk", file, "the end.").text().size() == text.size());
    });
    row("kfReadLine, 80-byte lines of 160 kB", "@small.txt", LinesRead * LineSize, 10, readLines);
    // The same 2,000 lines as in the row above, now from a file a hundred times as long: with the
    // same target, the cost of a line must not depend on the size of the file.
    row("kfReadLine, 80-byte lines of 16 MiB", "@large.txt", LinesRead * LineSize, 10, readLines);
}

void BenchByteLists(Bench& bench) {
    constexpr std::int32_t Size = 4 * MiB;
    bench.put("bytes.bin", Noise(Size));
    IHostLists& lists = bench.ServiceFor<IHostLists>();
    bench.TimeAtMost(
        1.5, "kfReadBinFile, 4 MiB",
        [&] { Expect(bench.call("kfReadBinFile", "@bytes.bin").count() == Size); },
        "the host's appends",
        [&] {
            // Appends through the host's interface directly, one call for each of the 4,194,304
            // bytes, with one value used for all of them.
            const Value list = List();
            const Value byte = 1;
            for (std::int32_t i = 0; i < Size; ++i)
                lists.ListAppend(&list.Raw(), &byte.Raw());
        });
}

// The kinds of a mixed list, in turn, and the least that a library must ask of the host for each.
struct ItemKind {
    HRESULT (*make)(IHostUtilities&, HostValue* item);
    void (*read)(IHostUtilities&, const HostValue* item);
};

constexpr ItemKind ItemKinds[] = {
    {[](IHostUtilities& host, HostValue* item) { return host.MakeInteger(1234, item); },
     [](IHostUtilities& host, const HostValue* item) {
         std::int32_t number;
         host.ReadInteger(item, &number);
     }},
    {[](IHostUtilities& host, HostValue* item) { return host.MakeFloat(2.5, item); },
     [](IHostUtilities& host, const HostValue* item) {
         double number;
         host.ReadFloat(item, &number);
     }},
    {[](IHostUtilities& host, HostValue* item) { return host.MakeText("a line of text", item); },
     [](IHostUtilities& host, const HostValue* item) {
         // Borrowed text has to be given back before the caller releases the item.
         const char* text;
         host.BorrowText(item, &text);
         host.ReturnText(item);
     }},
    {[](IHostUtilities& host, HostValue* item) {
         HostSymbol symbol;
         host.TextToSymbol("north", &symbol);
         return host.MakeSymbol(symbol, item);
     },
     [](IHostUtilities& host, const HostValue* item) {
         HostSymbol symbol;
         char name[200];
         host.ReadSymbol(item, &symbol);
         host.SymbolToText(symbol, name, sizeof name);
     }},
    {[](IHostUtilities& host, HostValue* item) {
         const PointRecord point{120, 48};
         return host.MakePoint(&point, item);
     },
     [](IHostUtilities& host, const HostValue* item) {
         PointRecord point;
         host.ReadPoint(item, &point);
     }},
};

void BenchListFiles(Bench& bench) {
    constexpr std::size_t Count = 100'000;
    constexpr std::size_t SmallCount = 1'000;
    constexpr double SmallSaveBound = 40;
    constexpr std::size_t CrowdedFolderFiles = 5'000;
    IHostUtilities& host = bench.ServiceFor<IHostUtilities>();
    IHostLists& lists = bench.ServiceFor<IHostLists>();
    const auto makeList = [&](std::size_t count) {
        const Value list = List();
        for (std::size_t i = 0; i < count; ++i) {
            HostValue item;
            // The kinds take turns by index: item 7 is of kind 7 % 5 = 2, a text. The walk below
            // relies on the same rule to pick the matching reader.
            ItemKinds[i % std::size(ItemKinds)].make(host, &item);
            lists.ListAppend(&list.Raw(), &item);
            // The item is still this code's own after the append, so it is released here.
            host.ReleaseValue(&item);
        }
        return list;
    };
    const auto walking = [&](std::size_t count) -> Bench::Work {
        // `count` and the list are captured by value because they belong to a call that is over
        // when the work runs. The rest are locals of BenchListFiles, which outlives it.
        return [&, count, list = makeList(count)] {
            for (std::size_t i = 0; i < count; ++i) {
                HostValue item;
                HostValueType kind;
                // The host's lists count from 1, ItemKinds from 0.
                lists.ListGetAt(&list.Raw(), i + 1, &item);
                host.KindOf(&item, &kind);
                ItemKinds[i % std::size(ItemKinds)].read(host, &item);
                host.ReleaseValue(&item);
            }
        };
    };
    // The name carries the count, so the two sizes of a growth row do not overwrite each other's
    // file.
    const auto nameFor = [](std::size_t count) { return "@" + std::to_string(count) + ".list"; };
    const auto writing = [&](std::size_t count) -> Bench::Work {
        return [&, count, list = makeList(count)] {
            Expect(bench.call("kfWriteList", nameFor(count), list) == 0);
        };
    };
    const auto reading = [&](std::size_t count) -> Bench::Work {
        // Writes the file at once, untimed, so that the returned work has something to read.
        writing(count)();
        return [&, count] {
            Expect(Value(bench.call("kfReadList", nameFor(count)).count()) == count);
        };
    };

    bench.TimeAtMost(3, "kfWriteList, 100,000 items", writing(Count), "the host's calls",
                     walking(Count));
    // A save puts a new file in the old one's place once it is on the disk: that is most of the
    // cost of a small one.
    bench.TimeAtMost(SmallSaveBound, "kfWriteList, 1,000 items", writing(SmallCount),
                     "the host's calls", walking(SmallCount));
    // Where names ignore case only by a search of the folder, as under Wine, every name that a
    // save looks up and does not find costs a read of the whole folder.
    std::filesystem::create_directory(bench.path("empty"));
    std::filesystem::create_directory(bench.path("crowded"));
    for (std::size_t i = 0; i < CrowdedFolderFiles; ++i)
        bench.put("crowded\\file " + std::to_string(i) + ".dat", "");
    const auto writingIn = [&](const std::string& folder) -> Bench::Work {
        // The list and the file name are the same for both folders, so only the other files in the
        // folder differ.
        return [&, folder, list = makeList(SmallCount)] {
            Expect(bench.call("kfWriteList", "@" + folder + "\\saved.list", list) == 0);
        };
    };
    // How long each side waits for the disk to take its new file swings with whatever else the
    // disk does, so that time is left out of both: the row compares what the saves themselves do.
    {
        // Declared before the patch, whose lambda adds to it, so that it outlives the patch.
        double flushing = 0;
        const auto timedFlush =
            PATCH_IMPORT(GetModuleHandleA(KessFileModule), FlushFileBuffers, [&](HANDLE file) {
                const double start = SecondsNow();
                const BOOL flushed = FlushFileBuffers(file);
                flushing += SecondsNow() - start;
                return flushed;
            });
        bench.CallTimeAtMost(1.5, "kfWriteList, 1,000 items among 5,000 files",
                             writingIn("crowded"), "the same in an empty folder",
                             writingIn("empty"), [&] { return std::exchange(flushing, 0); });
    }
    // Building the same list through the host is the least that reading it can cost.
    bench.TimeAtMost(3, "kfReadList, 100,000 items", reading(Count), "the host's calls",
                     [&] { makeList(Count); });
    // GrowsLinearly multiplies by ten, so this compares 10,000 items with 100,000.
    bench.GrowsLinearly("kfWriteList, 100,000 items", Count / 10, writing);
    bench.GrowsLinearly("kfReadList, 100,000 items", Count / 10, reading);
}

// Each as an author meets it, from a file in the page cache to a file or a text. On a Unicode host
// the text passes unconverted, so that the keyed text files are the cipher, the copies and the
// file calls.
void BenchEncryption(Bench& bench) {
    const std::string bytes = WorkloadBytes();
    bench.put("plain.bin", bytes);
    const auto row = [&](const char* function, const char* source, const char* target,
                         double targetRatio, const YardstickFigure& openssl) {
        const std::string name = function + std::string(", 64 MiB");
        const auto work = [&] { Expect(bench.call(function, source, WorkloadKey, target) == 1); };
        // Runs the work even where the OpenSSL row is left out, so the encrypted file is there for
        // the decryption in any case.
        bench.MemoryStaysFlat(name, work);
        bench.SpeedOfOpenSslAtLeast(targetRatio, name, work, openssl);
    };
    row("kfEncryptBF", "@plain.bin", "@encrypted.bin", 1, OpenSslCbcEncrypt);
    // Has to follow the encryption, whose output it reads. It writes over plain.bin.
    row("kfDecryptBF", "@encrypted.bin", "@plain.bin", 1.5, OpenSslCbcDecrypt);

    const Value text = bytes;
    bench.SpeedOfOpenSslAtLeast(
        1.5, "kfWriteFileUTF8 with a key, 64 MiB",
        [&] { Expect(bench.call("kfWriteFileUTF8", "@keyed.txt", text, WorkloadKey) == 0); },
        OpenSslEcbEncrypt);
    // Reads the file that the row above has written, with the same key. Both rows are left out
    // together under emulation, so the file is never missed there.
    bench.SpeedOfOpenSslAtLeast(
        1.5, "kfReadFileUTF8 with a key, 64 MiB",
        [&] {
            const Value read = bench.call("kfReadFileUTF8", "@keyed.txt", WorkloadKey);
            Expect(read.text().size() == bytes.size());
        },
        OpenSslEcbDecrypt);
}

}  // namespace

void BenchFiles(Bench& bench) {
    BenchScans(bench);
    BenchByteLists(bench);
    BenchListFiles(bench);
    BenchEncryption(bench);
}
