/*
 * Runs the benchmark groups and prints a table with a row for each case: the measured ratio, its
 * target and whether it was met. main gives each group a fresh Bench with the group's library
 * loaded, and the group calls the Bench's methods, which measure time or memory and end in Report.
 * A missed target shows in the table alone. An exception, such as the one from Expect, ends the
 * whole run with exit code 1.
 */
#include "bench/bench.h"

#include <psapi.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <vector>

#include "host/windows_handle.h"

namespace {

struct Group {
    const char* library;
    void (*run)(Bench&);
};

constexpr Group Groups[] = {
    {"Tamberlo", BenchAutomation}, {"Tamberlo", BenchWrappers}, {"vexoMD5", BenchDigests},
    {"KessFile", BenchFiles},      {"KessMenu", BenchMenus},
};

constexpr int Runs = 7;
constexpr char RowFormat[] = "%-50s %-38s %9s  %-9s %s\n";

double TimeOnce(const Bench::Work& work) {
    LARGE_INTEGER frequency, start, end;
    QueryPerformanceFrequency(&frequency);
    QueryPerformanceCounter(&start);
    work();
    QueryPerformanceCounter(&end);
    // Ticks over ticks per second, as a double to keep the fraction: 15,000 ticks at 10,000,000 a
    // second are 0.0015 seconds.
    return static_cast<double>(end.QuadPart - start.QuadPart) / frequency.QuadPart;
}

// The two take turns, so that a busy moment of the machine falls on both.
double TimeRatio(const Bench::Work& work, const Bench::Work& yardstick) {
    // Infinity gives way to the first run. The shortest run counts, because disturbances only ever
    // add time.
    double workSeconds = std::numeric_limits<double>::infinity();
    double yardstickSeconds = workSeconds;
    for (int run = 0; run < Runs; ++run) {
        workSeconds = std::min(workSeconds, TimeOnce(work));
        yardstickSeconds = std::min(yardstickSeconds, TimeOnce(yardstick));
    }
    return workSeconds / yardstickSeconds;
}

// The two take turns call by call, so that both meet the same moments of the machine, and each
// call's time goes in without the seconds that it waited; the medians leave out the calls that met
// a slow moment all the same.
double MedianCallRatio(const Bench::Work& work, const Bench::Work& yardstick,
                       const Bench::Waited& waited) {
    // Odd, so that one call is the middle one: index 150, with 150 on either side.
    constexpr std::size_t Calls = 301;
    const auto timeOnce = [&](const Bench::Work& calls) {
        // Asked once before the call to throw away waiting left over from earlier, and once after
        // it to get this call's own share.
        waited();
        const double seconds = TimeOnce(calls);
        return seconds - waited();
    };
    std::vector<double> workSeconds, yardstickSeconds;
    for (std::size_t call = 0; call < Calls; ++call) {
        workSeconds.push_back(timeOnce(work));
        yardstickSeconds.push_back(timeOnce(yardstick));
    }
    const auto median = [](std::vector<double>& seconds) {
        const auto middle = seconds.begin() + seconds.size() / 2;
        // Puts only the middle element in its place and leaves the rest unsorted, which is enough
        // for a median.
        std::ranges::nth_element(seconds, middle);
        return *middle;
    };
    return median(workSeconds) / median(yardstickSeconds);
}

std::size_t MemoryInUse() {
    PROCESS_MEMORY_COUNTERS counters{};
    GetProcessMemoryInfo(GetCurrentProcess(), &counters, sizeof counters);
    return counters.WorkingSetSize;
}

// Shared by two threads. `stop` is atomic because one sets it while the other reads it; `most`
// needs no lock, as it is read only after the watcher has ended.
struct MemoryWatch {
    std::atomic<bool> stop = false;
    std::size_t most = 0;
};

DWORD WINAPI WatchMemory(void* parameter) {
    auto& watch = *static_cast<MemoryWatch*>(parameter);
    for (; !watch.stop; Sleep(1))
        watch.most = std::max(watch.most, MemoryInUse());
    return 0;
}

}  // namespace

Bench::Bench() : Host({.strict = false}) {
    profile.movieFolder = path();
}

void Bench::SpeedAtLeast(double target, const std::string& name, const Work& work,
                         const std::string& yardstickName, const Work& yardstick) {
    // The inverse of the time ratio: work that takes half as long has a speed of 2.
    Report(name, "speed of " + yardstickName, 1 / TimeRatio(work, yardstick), Bound::AtLeast,
           target);
}

void Bench::SpeedOfOpenSslAtLeast(double target, const std::string& name, const Work& work,
                                  const YardstickFigure& openssl) {
    // Returns before the work has run even once, so no later step may rely on files that the work
    // would write.
    if (std::getenv(WineEmulated))
        return;
    const char* seconds = std::getenv(openssl.variable);
    if (!seconds)
        throw std::runtime_error(openssl.variable + std::string(" is not set: use scripts/bench"));
    // With 0.3 seconds for OpenSSL and 0.2 for the work, the ratio is 1.5.
    Report(name, "speed of " + std::string(openssl.yardstickName),
           std::atof(seconds) / Seconds(work), Bound::AtLeast, target);
}

void Bench::TimeAtMost(double target, const std::string& name, const Work& work,
                       const std::string& yardstickName, const Work& yardstick) {
    Report(name, "time of " + yardstickName, TimeRatio(work, yardstick), Bound::AtMost, target);
}

void Bench::CallTimeAtMost(double target, const std::string& name, const Work& work,
                           const std::string& yardstickName, const Work& yardstick,
                           const Waited& waited) {
    Report(name, "time of " + yardstickName, MedianCallRatio(work, yardstick, waited),
           Bound::AtMost, target);
}

void Bench::GrowsLinearly(const std::string& name, std::size_t size,
                          const std::function<Work(std::size_t)>& prepare) {
    constexpr std::size_t Growth = 10;
    // Exactly linear growth gives 10, so 12 leaves a fifth to spare, while quadratic growth would
    // give 100.
    constexpr double Target = 12;
    // Both works are prepared before either is timed, in an order that C++ leaves open, so they
    // must not get in each other's way.
    TimeAtMost(Target, name, prepare(size * Growth), "a tenth of the size", prepare(size));
}

void Bench::MemoryStaysFlat(const std::string& name, const Work& work) {
    constexpr double Target = 1.1;
    // Taken before the watcher starts and the work runs. From 100 MB here, the peak may reach 110
    // MB.
    const std::size_t before = MemoryInUse();
    MemoryWatch watch;
    const OwnedThread watcher(CreateThread(nullptr, 0, WatchMemory, &watch, 0, nullptr));
    work();
    watch.stop = true;
    // The watcher has to end before its result is read and before `watch` goes out of scope.
    WaitForSingleObject(watcher.Get(), INFINITE);
    Report(name, "memory in use before", static_cast<double>(watch.most) / before, Bound::AtMost,
           Target);
}

double Bench::Seconds(const Work& work) {
    double shortest = TimeOnce(work);
    for (int run = 1; run < Runs; ++run)
        shortest = std::min(shortest, TimeOnce(work));
    return shortest;
}

void Bench::Report(const std::string& name, const std::string& yardstickName, double ratio,
                   Bound bound, double target) {
    const bool atLeast = bound == Bound::AtLeast;
    char ratioText[16], targetText[16];
    std::snprintf(ratioText, sizeof ratioText, "%.2f", ratio);
    std::snprintf(targetText, sizeof targetText, "%s %g", atLeast ? ">=" : "<=", target);
    // Compares the unrounded ratio: 1.996 prints as 2.00 and still misses a target of at least 2.
    // A ratio equal to the target meets it.
    const bool met = atLeast ? ratio >= target : ratio <= target;
    std::printf(RowFormat, name.c_str(), yardstickName.c_str(), ratioText, targetText,
                met ? "met" : "MISSED");
    // Shows each row at once, even where the output goes to a pipe.
    std::fflush(stdout);
}

int main(int argc, char** argv) try {
    std::printf(RowFormat, "case", "yardstick", "ratio", "target", "");
    for (const Group& group : Groups) {
        // The first argument picks groups by a part of the library's name, with case: "Kess" runs
        // both KessFile and KessMenu.
        if (argc > 1 && !std::strstr(group.library, argv[1]))
            continue;
        Bench bench;
        bench.Load(group.library);
        group.run(bench);
    }
    return 0;
} catch (const std::exception& error) {
    std::printf("FAILED: %s\n", error.what());
    return 1;
}
