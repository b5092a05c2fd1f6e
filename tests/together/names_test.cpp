// Every library reads the names that it writes, and the other libraries read them too.

#include "standin_host/system_md5.h"
#include "tests/support/test_movie.h"

namespace {

// Past the plain form's limit on a path, and past the 260 characters of the narrow functions.
constexpr std::size_t LongPathLength = 600;
constexpr std::size_t FolderNameLength = 100;

struct NamesMovie : TestMovie {
    NamesMovie() : TestMovie("Tamberlo") {
        Load("KessFile");
        Load("vexoMD5");
    }

    Value binary(const std::string& bytes) const {
        const Value made = tamberlo.call("CreateWrapper", Symbol("Binary"));
        made.set("String", bytes);
        return made;
    }

    // The path of a file of exactly `length` characters in folders that exist.
    std::string longPath(std::size_t length) const {
        std::string folder = path();
        while (folder.size() + 2 * (FolderNameLength + 1) < length) {
            folder += std::string(FolderNameLength, 'd') + '\\';
            const std::wstring made = L"\\\\?\\" + std::filesystem::path(folder).wstring();
            REQUIRE(CreateDirectoryW(made.c_str(), nullptr));
        }
        return folder + std::string(length - folder.size() - 4, 'f') + ".bin";
    }

    const Value tamberlo = xtra("Tamberlo");
    const Value md5 = xtra("vexoMD5").call("new");
};

void CheckNoFailure(const Value& wrapper) {
    CHECK(wrapper.get("Failed") == 0);
    CHECK(wrapper.get("LastErrorCode") == 0);
}

}  // namespace

TEST_CASE_FIXTURE(NamesMovie,
                  "a long name that WriteToFile writes is read, appended to and digested") {
    const std::string plain = longPath(LongPathLength);
    REQUIRE(plain.size() == LongPathLength);
    // The long form keeps a dot at the end of a name, which makes it a file of its own.
    const std::pair<std::string, std::string> files[] = {{plain, "abc"},
                                                         {"\\\\?\\" + plain + ".", "dot"}};
    for (const auto& [name, bytes] : files) {
        CAPTURE(name.size());
        const Value written = binary(bytes);
        CHECK(written.call("WriteToFile", name) == 3);
        CheckNoFailure(written);

        const Value read = binary("");
        CHECK(read.call("ReadFromFile", name) == 3);
        CheckNoFailure(read);
        CHECK(read.get("String") == bytes);
        CHECK(read.call("ReadFromFile", name, -2) == 2);
        CHECK(read.get("String") == bytes.substr(1));

        CHECK(written.call("AppendToFile", name) == 3);
        CheckNoFailure(written);
        CHECK(written.call("AppendToFile", name, -3) == 3);
        CheckNoFailure(written);
        CHECK(call("kfReadFile", name) == bytes + bytes);
        CHECK(md5.call("getFileMD5", name) == SystemMd5(bytes + bytes));
        CHECK(md5.call("getLastError") == 0);
    }
    CHECK(call("kfReadFile", plain) == "abcabc");
}
