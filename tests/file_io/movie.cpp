#include "tests/file_io/movie.h"

#include <fstream>
#include <iterator>

FileMovie::FileMovie(Profile hostProfile) : TestMovie("KessFile", std::move(hostProfile)) {
    call("kfSetCodePage", 1252);
}

Value FileMovie::markResult() {
    call("kfReadFile", path("no such file"));
    return result();
}

Value FileMovie::open(const std::string& name, std::string_view bytes, int position) {
    put(name, bytes);
    const Value file = call("kfGetFile", path(name), "rw");
    REQUIRE(call("kfMovePointer", file, position, "start") == 1);
    return file;
}

std::string FileMovie::close(const Value& file, const std::string& name) {
    call("kfCloseFile", file);
    return contents(name);
}

HeldForReading::HeldForReading(const std::string& path)
    : handle(CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0,
                         nullptr)) {
    REQUIRE(handle != INVALID_HANDLE_VALUE);
}

std::string Fixture(const std::string& name) {
    wchar_t program[MAX_PATH];
    GetModuleFileNameW(nullptr, program, MAX_PATH);
    std::ifstream file(std::filesystem::path(program).parent_path() / "file_io_fixtures" / name,
                       std::ios::binary);
    REQUIRE_MESSAGE(file.is_open(), name);
    return {std::istreambuf_iterator(file), {}};
}

Value FixtureList(const std::string& cafe) {
    return List(Value(), -7, Symbol("north"), cafe, "", 2.5, Point(1, 2), Rect(1, 2, 3, 4),
                Color(10, 20, 30), Date(5'000'000'000), Media("\0media\0bytes"s), Vector({1, 2, 3}),
                Transform({4, 5, 6}),
                PropList({{Symbol("name"), "Ada"},
                          {"eight by", List(PropList())},
                          {-12, 1},
                          {0.25, Value()},
                          {Point(-3, 4), -1.0}}));
}
