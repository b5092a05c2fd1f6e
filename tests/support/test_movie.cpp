/*
 * Loads a library into a host for the length of a test, reports what the host finds wrong on
 * closing, and repeats a statement under failing allocations. The free functions turn script
 * errors into codes and build test values.
 */
#include "tests/support/test_movie.h"

#include <cctype>

TestMovie::TestMovie(const std::string& libraryName, Profile hostProfile)
    : Host(std::move(hostProfile)), library(Load(libraryName)) {
    profile.movieFolder = path();
}

TestMovie::~TestMovie() {
    // FAIL_CHECK notes the fault and goes on, where a throwing check would end the program from
    // within a destructor.
    for (const std::string& fault : Close())
        FAIL_CHECK(fault);
}

void TestMovie::sweepAllocations(const std::function<Value()>& statement,
                                 const std::function<void(const Outcome&)>& check) {
    Outcome outcome{.starved = true, .code = S_OK, .result = {}};
    // A statement that makes two allocations runs three times: with the first failing, with the
    // second failing, and then undisturbed, which ends the loop.
    for (int failing = 1; outcome.starved; ++failing) {
        CAPTURE(failing);
        // Cleared before the failure is armed, so that a statement that throws does not show the
        // value of the round before.
        outcome.result = {};
        FailAllocation(failing);
        outcome.code = CODE_OF(outcome.result = statement());
        outcome.starved = StopFailing();
        check(outcome);
    }
}

HRESULT CodeOf(const std::function<void()>& statement) {
    try {
        statement();
        return S_OK;
    } catch (const ScriptError& error) {
        return error.code;
    }
}

std::string FromHex(std::string_view digits) {
    std::string bytes;
    while (!digits.empty()) {
        const bool isBlank = std::isspace(digits.front());
        // Blanks may stand between pairs but not within one: "1E ff" gives the bytes 30 and 255.
        if (!isBlank)
            bytes += static_cast<char>(std::stoi(std::string(digits.substr(0, 2)), nullptr, 16));
        digits.remove_prefix(isBlank ? 1 : 2);
    }
    return bytes;
}

Value Nested(int depth, Value leaf) {
    // Depth 2 gives List(List(leaf)); depth 0 or less gives the leaf itself.
    for (; depth > 0; --depth)
        leaf = List(leaf);
    return leaf;
}
