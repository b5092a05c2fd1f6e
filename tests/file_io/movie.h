#pragma once

#include "standin_host/noise.h"
#include "tests/support/test_movie.h"

// The key of every keyed fixture.
constexpr char Key[] = "sixteen byte key";

// A movie whose chosen code page is 1252, whatever the system's is.
struct FileMovie : TestMovie {
    explicit FileMovie(Profile hostProfile = {});

    Value result() { return call("kfFileResult"); }
    // Leaves a code that no test expects, to show that a function records nothing.
    Value markResult();
    // Opens a file with these bytes for reading and writing.
    Value open(const std::string& name, std::string_view bytes, int position = 0);
    // Closes the file and gives its bytes.
    std::string close(const Value& file, const std::string& name);
};

// Director before its strings were UTF-8.
struct OlderMovie : FileMovie {
    OlderMovie() : FileMovie({.version = "10.1"}) {}
};

// Keeps others from writing to a file, as a read-only file would for anyone but root.
class HeldForReading {
public:
    explicit HeldForReading(const std::string& path);
    HeldForReading(const HeldForReading&) = delete;
    ~HeldForReading() { CloseHandle(handle); }

    const HANDLE handle;
};

// The bytes of a file in fixtures/.
std::string Fixture(const std::string& name);

// What the list files of versions 3 and 4 in fixtures/ hold.
Value FixtureList(const std::string& cafe = "café");
