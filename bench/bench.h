#pragma once

#include <cstddef>
#include <functional>
#include <stdexcept>
#include <string>

#include "bench/workload.h"
#include "standin_host/host.h"
#include "standin_host/noise.h"
#include "standin_host/scratch_folder.h"

// A movie without the strict host's overhead, and the ways to put a row into the table. Every
// figure compares two measurements of one run, so that it says little about the machine.
class Bench : public standin::Host, public standin::ScratchFolder {
public:
    using Work = std::function<void()>;

    Bench();

    // How many times as fast as the yardstick the work is.
    void SpeedAtLeast(double target, const std::string& name, const Work& work,
                      const std::string& yardstickName, const Work& yardstick);
    // How many times as long as the yardstick the work takes.
    void TimeAtMost(double target, const std::string& name, const Work& work,
                    const std::string& yardstickName, const Work& yardstick);
    // The seconds that the calls since it was last asked have spent waiting, which it forgets.
    using Waited = std::function<double()>;
    // How many times as long as one call of the yardstick one call of the work takes, less what
    // each waited, as the medians of many calls that take turns: for work whose time swings with
    // the disk from call to call.
    void CallTimeAtMost(double target, const std::string& name, const Work& work,
                        const std::string& yardstickName, const Work& yardstick,
                        const Waited& waited);
    // How many times as fast as OpenSSL's i386 code, which scripts/bench has timed outside Wine,
    // the work is. Where Wine runs in an emulator there is no such row.
    void SpeedOfOpenSslAtLeast(double target, const std::string& name, const Work& work,
                               const YardstickFigure& openssl);
    // Ten times the size in at most twelve times the time. `prepare` returns the work for a size.
    void GrowsLinearly(const std::string& name, std::size_t size,
                       const std::function<Work(std::size_t)>& prepare);
    // The most memory that the process has in use while the work runs, over what it had before.
    void MemoryStaysFlat(const std::string& name, const Work& work);

    // The shortest of a few runs, in seconds.
    static double Seconds(const Work& work);
    // A row whose ratio the caller has measured.
    enum class Bound { AtLeast, AtMost };
    void Report(const std::string& name, const std::string& yardstickName, double ratio,
                Bound bound, double target);
};

// A call that fails would look fast, so every benchmark checks what it got.
inline void Expect(bool holds) {
    if (!holds)
        throw std::runtime_error("a library gave a wrong result");
}

void BenchAutomation(Bench& bench);
void BenchDigests(Bench& bench);
void BenchFiles(Bench& bench);
void BenchMenus(Bench& bench);
void BenchWrappers(Bench& bench);
