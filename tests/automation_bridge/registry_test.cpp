// The RegistryKey wrapper, under a key that each test has to itself.

#include <set>

#include "automation_bridge/helpers/registry_status.h"
#include "tests/automation_bridge/helper_movie.h"

namespace {

// Where the registry is called, a status goes to its own check only: either HRESULT check would
// take a positive code, an error, for success.
template <class Status>
concept CheckedAsHresult = requires(Status status) {
    ThrowIfFailed(status);
};
template <class Status>
concept CheckedAsHresultWithText = requires(Status status) {
    ThrowIfFailed(status, "");
};
template <class Status>
concept CheckedAsWin32Error = requires(Status status) {
    ThrowIfWin32Error(status);
};
static_assert(CheckedAsWin32Error<LSTATUS> && !CheckedAsHresult<LSTATUS> &&
              !CheckedAsHresultWithText<LSTATUS>);

// Fails the test if the library leaves a key open, or closes one twice.
class WatchedKeys {
public:
    explicit WatchedKeys(HMODULE library)
        : opening(library,
                  [this](HKEY parent, const char* name, DWORD options, REGSAM access, HKEY* key) {
                      lastAccess = access;
                      return Note(RegOpenKeyExA(parent, name, options, access, key), key);
                  }),
          creating(library,
                   [this](auto... args) {
                       return Note(RegCreateKeyExA(args...), std::get<HKEY*>(std::tuple(args...)));
                   }),
          closing(library, [this](HKEY key) {
              CHECK((open.erase(key) == 1 || key == HKEY_CURRENT_USER));
              return RegCloseKey(key);
          }) {}
    ~WatchedKeys() { CHECK(open.empty()); }

    REGSAM lastAccess = 0;

private:
    LSTATUS Note(LSTATUS status, const HKEY* key) {
        if (status == ERROR_SUCCESS && *key != HKEY_CURRENT_USER)
            open.insert(*key);
        return status;
    }

    std::set<HKEY> open;
    PATCH_OF(RegOpenKeyExA) opening;
    PATCH_OF(RegCreateKeyExA) creating;
    PATCH_OF(RegCloseKey) closing;
};

struct RegistryMovie : HelperMovie {
    RegistryMovie() {
        key.call("Open", "HKEY_CURRENT_USER", name);
        REQUIRE(RegOpenKeyExA(HKEY_CURRENT_USER, name.c_str(), 0, KEY_ALL_ACCESS, &own) == 0);
    }
    ~RegistryMovie() {
        RegCloseKey(own);
        RegDeleteTreeA(HKEY_CURRENT_USER, name.c_str());
    }

    // These go past the library.
    void store(const char* value, DWORD type, const std::string& data) const {
        RegSetValueExA(own, value, 0, type, reinterpret_cast<const BYTE*>(data.c_str()),
                       data.size());
    }
    // A list of the type and the data, without the terminator that a system may add to a text.
    Value stored(const char* value) const {
        char data[MAX_PATH];
        DWORD type, size = sizeof data;
        if (RegQueryValueExA(own, value, nullptr, &type, reinterpret_cast<BYTE*>(data), &size) != 0)
            return {};
        while ((type == REG_SZ || type == REG_EXPAND_SZ) && size > 0 && data[size - 1] == '\0')
            --size;
        return List(type, std::string(data, size));
    }
    bool hasSubKey(const char* subKey) const {
        HKEY found = nullptr;
        return RegOpenKeyExA(own, subKey, 0, KEY_READ, &found) == 0 && RegCloseKey(found) == 0;
    }

    const std::string name = "Software\\Tamberlo test " + std::to_string(GetCurrentProcessId());
    const std::string fullName = "HKEY_CURRENT_USER\\" + name;
    WatchedKeys keys{library.Module()};
    const Value key = wrapper("RegistryKey");
    HKEY own = nullptr;
};

}  // namespace

TEST_CASE_FIXTURE(RegistryMovie, "Open takes a root in any case, or another wrapper") {
    const Value other = wrapper("RegistryKey");
    CHECK(other.display() == "< Tamberlo, RegistryKey, '', 0x00000000 >");
    CHECK(ListsProperties(other, {"Name", "Count"}));
    for (int time = 0; time < 2; ++time)
        other.call("Open", "hkey_current_user");
    CHECK(other.get("Name") == "hkey_current_user");

    other.call("Open", other, name);
    other.set("Value", "through the root");
    other.call("Open", key, "a\\b");
    CHECK(hasSubKey("a\\b"));
    CHECK(other.get("Name") == fullName + "\\a\\b");
    key.set("Name", "é");
    other.call("Open", key);
    CHECK(other.get("Name") == "é");
    CHECK(other.get("Value") == "through the root");

    const Variant handle = toCom(other);
    REQUIRE(handle.vt == VT_I4);
    char digits[sizeof "01234567"];
    wsprintfA(digits, "%08X", handle.lVal);
    CHECK(other.display() == "< Tamberlo, RegistryKey, 'é', 0x"s + digits + " >");
}

TEST_CASE_FIXTURE(RegistryMovie, "the access decides whether a missing key is created") {
    const struct {
        Value access, create;
        REGSAM mask;
        bool isCreated;
    } cases[] = {{{}, {}, KEY_ALL_ACCESS, true},
                 {{}, 0, KEY_ALL_ACCESS, false},
                 {Symbol("KEY_READ"), {}, KEY_READ, false},
                 {Symbol("KEY_READ"), 1, KEY_READ, true},
                 {Symbol("KEY_WRITE"), {}, KEY_WRITE, true},
                 {Symbol("Whatever"), {}, KEY_ALL_ACCESS, true},
                 {KEY_READ, {}, KEY_READ, true}};
    for (const auto& row : cases) {
        INFO(row.access, " ", row.create);
        const Value subKey = key.call("OpenSubKey", "sub", row.access, row.create);
        CHECK(RecordedBy(key) == (row.isCreated ? 0 : ERROR_FILE_NOT_FOUND));
        CHECK(keys.lastAccess == row.mask);
        CHECK(subKey.isVoid() != row.isCreated);
        CHECK(hasSubKey("sub") == row.isCreated);
        RegDeleteKeyA(own, "sub");
    }
}

TEST_CASE_FIXTURE(RegistryMovie, "a registry failure is recorded, and the wrapper keeps its key") {
    key.call("Open", key, "missing", Symbol("KEY_READ"));
    CHECK(FailureOf(key) == SystemFailure(ERROR_FILE_NOT_FOUND));
    CHECK(key.get("Name") == fullName);
    for (const char* method : {"GetAt", "DeleteValue", "DeleteSubKey"}) {
        CHECK(key.call(method, "missing").isVoid());
        CHECK(RecordedBy(key) == ERROR_FILE_NOT_FOUND);
    }
    for (const int position : {0, 1, INT32_MIN}) {
        key.call("SetAt", position, "x");
        CHECK(RecordedBy(key) == ERROR_NO_MORE_ITEMS);
    }
    CHECK(key.get("Count") == 0);

    const Value readOnly = key.call("OpenSubKey", "", Symbol("KEY_READ"));
    readOnly.set("Value", 1, {"a"});
    CHECK(RecordedBy(readOnly) == ERROR_ACCESS_DENIED);

    const Value unopened = wrapper("RegistryKey");
    CHECK(unopened.call("OpenSubKey", "sub").isVoid());
    CHECK(RecordedBy(unopened) == ERROR_INVALID_HANDLE);
    CHECK(unopened.countOf("Value") == 0);
    CHECK(RecordedBy(unopened) == ERROR_INVALID_HANDLE);
}

TEST_CASE_FIXTURE(RegistryMovie, "a sub-key's wrapper stands on its own") {
    key.set("CodePage", 1251);
    const Value leaf = key.call("CreateSubKey", "a").call("CreateSubKey", "é");
    CHECK(leaf.get("Name") == fullName + "\\a\\é");
    CHECK(leaf.get("CodePage") == 1251);
    leaf.set("Value", 1);
    CHECK(key.call("CreateSubKey", "a\\é").get("Value") == 1);
    CHECK(key.call("OpenSubKey", "a").get("SubKeyNames") == List("é"));
    key.call("DeleteSubKey", "a\\é");
    CHECK(!hasSubKey("a\\\xE9"));
}

TEST_CASE_FIXTURE(RegistryMovie, "a key whose wrapper cannot be made is closed") {
    const Value subKey = "sub";
    for (const char* method : {"OpenSubKey", "CreateSubKey"}) {
        sweepAllocations([&] { return key.call(method, subKey); },
                         [&](const Outcome& outcome) {
                             CHECK(key.get("Failed") == outcome.starved);
                             CHECK(outcome.result.isVoid() == outcome.starved);
                         });
    }
    Refuse("CreateHostObject");
    key.call("OpenSubKey", subKey);
    CHECK(RecordedBy(key) == WrapperNotMade);
    CHECK(FailureOf(key).text.find("RegistryKey") != std::string::npos);
}

TEST_CASE_FIXTURE(RegistryMovie, "bytes of no dimension or of several are refused, and recorded") {
    for (const UINT dimensions : {0U, 2U}) {
        const auto shape =
            PATCH_IMPORT(library.Module(), SafeArrayGetDim, [=](auto...) { return dimensions; });
        key.call("SetAt", "bytes", binary("ab"));
        CHECK(FailureOf(key) == SystemFailure(E_INVALIDARG));
    }
    CHECK(key.get("Count") == 0);
}

TEST_CASE_FIXTURE(RegistryMovie, "values are read by their type") {
    const struct {
        DWORD type;
        std::string data;
        Value typeName, value;  // void for a Binary wrapper of the data
    } cases[] = {{REG_SZ, "caf\xE9\0rest\0"s, Symbol("REG_SZ"), "café"},
                 {REG_SZ, "", Symbol("REG_SZ"), ""},
                 {REG_EXPAND_SZ, "%TEMP%", Symbol("REG_EXPAND_SZ"), "%TEMP%"},
                 {REG_DWORD, "\xFE\xFF\xFF\xFF", Symbol("REG_DWORD"), -2},
                 {REG_DWORD, "12", Symbol("REG_DWORD"), {}},
                 {REG_BINARY, "", Symbol("REG_BINARY"), {}},
                 {REG_MULTI_SZ, "a\0b\0\0"s, REG_MULTI_SZ, {}},
                 {REG_QWORD, "12345678", REG_QWORD, {}}};
    for (const auto& row : cases) {
        CAPTURE(row.data);
        store("v", row.type, row.data);
        CHECK(key.get("ValueType", {"v"}) == row.typeName);
        for (const Value& read : {key.get("Value", {"V"}), key.call("GetAt", 1)})
            CHECK((row.value.isVoid() ? BytesIn(read) == row.data : read == row.value));
    }
}

TEST_CASE_FIXTURE(RegistryMovie,
                  "a value takes the type given, else its own, else that of the data") {
    const std::pair<std::vector<Value>, Value> cases[] = {
        {{"number", 0x64636261}, List(REG_DWORD, "abcd")},
        {{"text", "café"}, List(REG_SZ, "caf\xE9")},
        {{"bytes", binary("a\0b"s)}, List(REG_BINARY, "a\0b"s)},
        {{"none", binary()}, List(REG_BINARY, "")},
        {{"text", 0x64636261}, List(REG_SZ, "abcd")},
        {{"bytes", "abc", 0}, List(REG_BINARY, "abc")},
        {{"number", "%A%", Symbol("REG_EXPAND_SZ")}, List(REG_EXPAND_SZ, "%A%")},
        {{"text", binary("12345678"), REG_QWORD}, List(REG_QWORD, "12345678")}};
    for (const auto& [args, expected] : cases) {
        key.apply("SetAt", args);
        CHECK(stored(args[0].text().c_str()) == expected);
    }

    DWORD handed = 0;
    const auto writing = PATCH_IMPORT(library.Module(), RegSetValueExA, [&](auto... args) {
        handed = std::get<sizeof...(args) - 1>(std::tuple(args...));
        return RegSetValueExA(args...);
    });
    key.set("Value", "abc");
    CHECK(handed == 3);
    CHECK(stored("") == List(REG_SZ, "abc"));
    CHECK(key.get("ValueType") == Symbol("REG_SZ"));
}

TEST_CASE_FIXTURE(RegistryMovie, "values are listed, and reached by position") {
    CHECK(key.get("ValueNames") == List());
    key.set("Value", 1, {"a"});
    key.set("Value", "two", {"bé"});
    CHECK(key.get("ValueNames") == List("a", "bé"));
    CHECK(key.countOf("Value") == 2);
    CHECK(key.countOf("ValueNames") == 2);
    CHECK(key.get("ValueType", {2}) == Symbol("REG_SZ"));
    key.set("Value", "changed", {2});
    CHECK(stored("b\xE9") == List(REG_SZ, "changed"));
    key.call("DeleteValue", "a");
    CHECK(key.get("Count") == 1);
}

TEST_CASE_FIXTURE(RegistryMovie, "the longest name that a value can have is listed") {
    const std::string longest(16383, 'n');
    store(longest.c_str(), REG_SZ, "found");
    // Windows takes the size of the name's buffer for a signed 16-bit number.
    const auto asOnWindows = PATCH_IMPORT(
        library.Module(), RegEnumValueA,
        [](HKEY key, DWORD position, char* name, DWORD* size, auto... rest) {
            return *size > SHRT_MAX ? ERROR_MORE_DATA
                                    : RegEnumValueA(key, position, name, size, rest...);
        });
    CHECK((key.get("ValueNames") == List(longest)));
    CHECK(key.call("GetAt", 1) == "found");
}

TEST_CASE_FIXTURE(RegistryMovie, "a RegistryKey wrapper refuses wrong arguments") {
    CheckRefusals(key, {{"Open", {}, HostErrArgCount + 4},
                        {"Open", {key, "a", 0, 0, 0}, HostErrArgCount + 4},
                        {"Open", {"HKCU"}, HostErrBadValue},
                        {"Open", {Symbol("HKEY_USERS")}, HostErrBadValue},
                        {"Open", {INT32_MIN}, HostErrBadValue},
                        {"Open", {wrapper("RegistryKey")}, HostErrBadValue},
                        {"Open", {binary()}, HostErrBadValue},
                        {"Open", {ScriptObject()}, HostErrBadValue},
                        {"Open", {key, Value()}, HostErrStringExpected},
                        {"Open", {key, "a", "KEY_READ"}, HostErrSymbolExpected},
                        {"Open", {key, "a", 0, "yes"}, HostErrIntegerExpected},
                        {"OpenSubKey", {}, HostErrArgCount + 3},
                        {"OpenSubKey", {"a", 0, 0, 0}, HostErrArgCount + 3},
                        {"CreateSubKey", {}, HostErrArgCount + 1},
                        {"DeleteSubKey", {1}, HostErrStringExpected},
                        {"DeleteValue", {1}, HostErrStringExpected},
                        {"GetAt", {}, HostErrArgCount + 1},
                        {"GetAt", {Value()}, HostErrStringExpected},
                        {"SetAt", {"a"}, HostErrArgCount + 2},
                        {"SetAt", {"a", 1, 1, 1}, HostErrArgCount + 3},
                        {"SetAt", {"a", 1.5}, HostErrBadValue},
                        {"SetAt", {"a", wrapper("UnicodeString")}, HostErrBadValue},
                        {"SetAt", {"a", 1, Symbol("REG_MULTI_SZ")}, HostErrBadValue},
                        {"SetAt", {"a", 1, Value()}, HostErrSymbolExpected}});
    CHECK(CODE_OF(key.set("Name", 1)) == HostErrStringExpected);
    CHECK(CODE_OF(key.get("Count", {1})) == HostErrPropertyNotFound);
    CHECK(CODE_OF(key.get("Value", {1, 2})) == HostErrPropertyNotFound);
    CHECK(key.get("Count") == 0);
    CHECK(key.get("SubKeyNames") == List());
}
