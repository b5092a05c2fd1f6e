/*
 * Runs the doctest cases and turns a crash into one printed line that names the test, the
 * exception and the place in the module. The reporter notes each test's name as it starts, and
 * both exception handlers pass through Die, which prints that name and ends the process with a
 * failure. The handlers are installed before the first test runs.
 */
#include <windows.h>

#include <cstdio>

#define DOCTEST_CONFIG_IMPLEMENT
#include <doctest/doctest.h>

namespace {

// Null until a test has started.
const char* runningTest = nullptr;

struct NotingReporter : doctest::ConsoleReporter {
    using ConsoleReporter::ConsoleReporter;

    void test_case_start(const doctest::TestCaseData& test) override {
        runningTest = test.m_name;
        ConsoleReporter::test_case_start(test);
    }
};
REGISTER_REPORTER("noting", 0, NotingReporter);

[[noreturn]] void Die(const char* what, const EXCEPTION_RECORD& record) {
    MEMORY_BASIC_INFORMATION region{};
    // The allocation base of a module's code is its load address and also its HMODULE. The offset
    // printed from it therefore stays the same wherever the module is loaded. For an address
    // outside any module the name stays empty.
    VirtualQuery(record.ExceptionAddress, &region, sizeof region);
    char module[MAX_PATH] = "";
    GetModuleFileNameA(static_cast<HMODULE>(region.AllocationBase), module, sizeof module);
    std::printf(
        "%s in \"%s\": exception 0x%08lX at offset 0x%X of %s\n", what,
        runningTest ? runningTest : "", record.ExceptionCode,
        static_cast<char*>(record.ExceptionAddress) - static_cast<char*>(region.AllocationBase),
        module);
    // TerminateProcess flushes no streams, so without this the line could be lost.
    std::fflush(stdout);
    TerminateProcess(GetCurrentProcess(), EXIT_FAILURE);
    __builtin_unreachable();
}

LONG WINAPI OnCrash(EXCEPTION_POINTERS* fault) {
    Die("CRASH", *fault->ExceptionRecord);
}

// The checked build traps with an illegal instruction, which a library's own guard would swallow.
LONG WINAPI OnAnyException(EXCEPTION_POINTERS* fault) {
    if (fault->ExceptionRecord->ExceptionCode == EXCEPTION_ILLEGAL_INSTRUCTION)
        Die("UNDEFINED BEHAVIOUR", *fault->ExceptionRecord);
    // Other exceptions, C++ ones among them, go on to their usual handlers.
    return EXCEPTION_CONTINUE_SEARCH;
}

}  // namespace

int main(int argc, char** argv) {
    // An error box would hold the run until somebody closed it.
    SetErrorMode(SEM_FAILCRITICALERRORS | SEM_NOGPFAULTERRORBOX);
    SetUnhandledExceptionFilter(OnCrash);
    // TRUE puts this handler ahead of the vectored ones already there, and vectored handlers run
    // before any guard on the stack.
    AddVectoredExceptionHandler(TRUE, OnAnyException);

    doctest::Context context(argc, argv);
    context.setOption("no-colors", true);
    context.addFilter("reporters", "noting");
    const int result = context.run();
    // A filter that matches nothing must not pass for a success.
    return result != 0 || !runningTest;
}
