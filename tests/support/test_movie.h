#pragma once

#include <doctest/doctest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "host/value_services.h"
#include "standin_host/cells.h"
#include "standin_host/host.h"
#include "standin_host/scratch_folder.h"

using namespace standin;
using namespace std::string_literals;

// A strict host with one library loaded afresh, and a folder of its own as the movie's folder.
// The test fails if it ends with the ledger out of balance.
class TestMovie : public ScratchFolder, public Host {
public:
    explicit TestMovie(const std::string& libraryName, Profile hostProfile = {});
    ~TestMovie();

    // Runs the statement with the first host allocation failing, then the second, and so on until
    // it has run undisturbed. `check` then sees what it gave; a failed statement gives its code.
    struct Outcome {
        bool starved;
        HRESULT code;
        Value result;
    };
    void sweepAllocations(const std::function<Value()>& statement,
                          const std::function<void(const Outcome&)>& check);

    Library& library;
};

// Makes a movie's folder the current one for as long as it lives.
class InScratchFolder {
public:
    explicit InScratchFolder(const ScratchFolder& folder) {
        std::filesystem::current_path(folder.path());
    }
    InScratchFolder(const InScratchFolder&) = delete;
    InScratchFolder& operator=(const InScratchFolder&) = delete;
    ~InScratchFolder() { std::filesystem::current_path(before); }

private:
    const std::filesystem::path before = std::filesystem::current_path();
};

// The code with which a Lingo statement fails, or S_OK.
#define CODE_OF(...) CodeOf([&] { (void)(__VA_ARGS__); })
HRESULT CodeOf(const std::function<void()>& statement);

// "00 1E ff" as three bytes.
std::string FromHex(std::string_view digits);

// `leaf` inside `depth` lists.
Value Nested(int depth, Value leaf);
