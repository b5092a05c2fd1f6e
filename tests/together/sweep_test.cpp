// No call takes the host down. Every function of the method tables and every member of every kind
// of wrapper gets wrong counts, wrong kinds and extreme values, some of the time while the host
// runs out of memory. The seed is fixed, so a failure comes back at every run.

#include <oleauto.h>

#include <cmath>
#include <random>
#include <set>
#include <sstream>

#include "automation_bridge/session/symbols.h"
#include "tests/support/import_patch.h"
#include "tests/support/test_movie.h"

namespace {

constexpr int MostArguments = 5;
constexpr int LatestFailingAllocation = 12;

class Sweep : public TestMovie {
public:
    explicit Sweep(const std::string& libraryName, Profile profile = {})
        : TestMovie(libraryName, std::move(profile)) {
        const Value endless = List("a");
        endless.append(endless);
        endless.append(endless);
        lists.push_back(endless);
    }

    int Below(int bound) { return random() % bound; }
    Value OneOf(const std::vector<Value>& values) { return values[Below(values.size())]; }
    Value Anything() {
        const std::vector<Value>* pools[] = {&integers, &integers, &texts, &texts, &lists, &others};
        return OneOf(*pools[Below(std::size(pools))]);
    }

    // Whatever the statement gives or fails with will do, as long as it returns.
    template <class Statement>
    HRESULT Attempt(Statement statement) {
        FailAllocation(Below(3) == 0 ? 1 + Below(LatestFailingAllocation) : 0);
        const HRESULT code = CodeOf(statement);
        StopFailing();
        return code;
    }

    std::vector<Value> integers = {0,  1,  1,  2,  2,    3,     4,         8,
                                   24, 32, -1, -4, 1252, 65001, INT32_MAX, INT32_MIN};
    std::vector<Value> texts = {"",           "a",
                                "data.bin",   "data.bin",
                                "@list.dat",  "new\\f.txt",
                                "rw",         "%s%n%d",
                                "\xFF\xFE?",  "a\0b"s,
                                "Dictionary", "4a 4B",
                                "yyyy-MM-dd", std::string(3000, 'x')};
    std::vector<Value> lists = {
        List(),
        List(1, 300, -1),
        List("a", "", List("b", List()), 2.5),
        List(Color(1, 2, 3), PaletteColor(9), Point(1, 2), Rect(1, 2, 3, 4), Symbol("a"), Value()),
        List(Date(0), Media("media"), Vector({}), Transform({}), Picture("p"), ScriptObject()),
        PropList(),
        PropList({{Symbol("Key"), 1}, {1e308, "b"}, {List(), 3}, {std::string(300, 'k'), 4}}),
        Nested(3000, 1),
    };
    std::vector<Value> others = {Value(),
                                 AllZero(),
                                 0.5,
                                 -1e300,
                                 NAN,
                                 INFINITY,
                                 Symbol("True"),
                                 Symbol("Binary"),
                                 Symbol("UnicodeString"),
                                 Symbol("KEY_READ"),
                                 Symbol("REG_DWORD"),
                                 Date(INT64_MIN),
                                 Date(86400),
                                 Point(1, 2),
                                 Media(""),
                                 Picture("picture"),
                                 Member("media"),
                                 Image(3, 2, 2),
                                 Image(5, 3, 24),
                                 Sprite(),
                                 ScriptObject({{"Value", "text"}})};

private:
    // Texts that are taken for file names stay inside the movie's folder.
    InScratchFolder inScratchFolder{*this};
    std::minstd_rand random;
};

// Mostly of the kinds that the function's line declares, so that calls get past their first check.
std::vector<Value> ArgumentsFor(Sweep& sweep, const std::string& line, const Value& handle) {
    std::vector<Value> args;
    std::istringstream words(line.substr(0, line.find("--")));
    std::string word;
    for (words >> word; words >> word;) {
        if (word == "integer")
            args.push_back(args.empty() && sweep.Below(4) ? handle : sweep.OneOf(sweep.integers));
        else if (word == "string" || word == "String" || word == "Key" || word == "*")
            args.push_back(sweep.OneOf(sweep.texts));
        else if (word == "list")
            args.push_back(sweep.OneOf(sweep.lists));
        else if (word == "float" || word == "any" || word == "symbol")
            args.push_back(sweep.OneOf(sweep.others));
    }
    if (sweep.Below(4) == 0)
        args.resize(sweep.Below(MostArguments + 1));
    if (!args.empty() && sweep.Below(3) == 0)
        args[sweep.Below(args.size())] = sweep.Anything();
    return args;
}

// `withHandle` runs a call with a fresh file number or menu at hand.
using WithHandle = std::function<void(const std::function<void(const Value&)>&)>;

void SweepMethodTable(Sweep& sweep, const Value& object, const WithHandle& withHandle) {
    constexpr int CallsPerFunction = 40;
    for (const auto& [name, method] : sweep.library.Methods()) {
        CAPTURE(method.line);
        for (int i = 0; i < CallsPerFunction; ++i) {
            withHandle([&](const Value& handle) {
                const std::vector<Value> args = ArgumentsFor(sweep, method.line, handle);
                sweep.Attempt([&] { object.apply(name, args); });
            });
        }
    }
}

void WithoutHandle(const std::function<void(const Value&)>& call) {
    call(0);
}

// The bridge survives its own faults by recording them. Here they must not go unseen.
bool TellsOfFault(const std::string& text) {
    return text.starts_with("Exception: ") || text.starts_with("Unexpected exception");
}

// These take an address or a handle on trust, and get only zero.
bool TakesRawNumber(Name member) {
    const Name names[] = {"DataAsPointer", "Ptr", "InitFromHBitmap", "ActivateKeyboardLayout",
                          "UnloadKeyboardLayout"};
    return std::ranges::count(names, member) > 0;
}

// Whoever reads `DataAsVariant` owns what it gives.
void FreeVariantBlock(const Value& handle) {
    if (const auto block = reinterpret_cast<HGLOBAL>(handle.isVoid() ? 0 : handle.integer())) {
        VariantClear(static_cast<VARIANT*>(GlobalLock(block)));
        GlobalUnlock(block);
        GlobalFree(block);
    }
}

enum class Access { Call, Get, Set };

HRESULT AttemptMember(Sweep& sweep, const Value& wrapper, Name member, Access access, int count) {
    const auto argument = [&] {
        const Value value = sweep.Anything();
        const bool isNumber = value.kind() == HostValueInteger || value.kind() == HostValueFloat;
        return isNumber && TakesRawNumber(member) ? Value(0) : value;
    };
    std::vector<Value> args(count);
    std::ranges::generate(args, argument);
    const Value newValue = argument();

    const HRESULT code = sweep.Attempt([&] {
        if (access == Access::Call)
            wrapper.apply(member, args);
        else if (access == Access::Set)
            wrapper.set(member, newValue, args);
        else if (const Value result = wrapper.get(member, args); member == "DataAsVariant")
            FreeVariantBlock(result);
    });
    const std::string error = wrapper.get("LastError").text();
    CHECK_MESSAGE(!TellsOfFault(error), error, " with ", ListOf(args), " and ", newValue);
    return code;
}

// Returns the members that the wrapper knew.
std::set<Name> SweepWrapper(Sweep& sweep, const std::function<Value()>& make) {
    constexpr int AttemptsPerMember = 40;
    std::vector<Name> members(std::begin(SymbolNameTable), std::end(SymbolNameTable));
    members.insert(members.end(), {"Add", "Item", "Keys", "Key", "_NewEnum", "Dictionary", "_"});

    std::set<Name> known;
    for (const Name member : members) {
        CAPTURE(member.Text());
        for (const Access access : {Access::Call, Access::Get, Access::Set}) {
            const Value wrapper = make();
            const auto isKnown = [&](int count) {
                const HRESULT code = AttemptMember(sweep, wrapper, member, access, count);
                return code != HostErrMethodNotFound && code != HostErrPropertyNotFound;
            };
            if (!isKnown(0) && !isKnown(1))
                continue;
            known.insert(member);
            // Mostly few, as members take them.
            for (int i = 0; i < AttemptsPerMember; ++i)
                isKnown(sweep.Below(1 + (access == Access::Call || i % 4 == 0 ? i % 6 : 1)));
            sweep.Attempt([&] { wrapper.countOf(member); });
            sweep.Attempt([&] { wrapper.display(); });
        }
    }
    return known;
}

}  // namespace

TEST_CASE("every function of vexoMD5 returns") {
    Sweep sweep("vexoMD5");
    sweep.put("data.bin", "data");
    SweepMethodTable(sweep, sweep.xtra("vexoMD5").call("new"), WithoutHandle);
}

TEST_CASE("every function of KessFile returns") {
    for (const Profile& profile : {Profile{}, Profile{.version = "10.1"}, {.product = "Other"}}) {
        Sweep sweep("KessFile", profile);
        sweep.call("kfWriteList", "@list.dat", sweep.lists[3]);
        SweepMethodTable(sweep, sweep.xtra("KessFile"), [&](const auto& call) {
            // Afresh, since a write far beyond the end makes a file of gigabytes.
            sweep.put("open.bin", "one\r\ntwo, a\0three"s);
            const Value file = sweep.call("kfGetFile", sweep.path("open.bin"), "rw");
            call(file);
            sweep.call("kfCloseFile", file);
            sweep.call("kfSetCodePage", 0);
        });
    }
}

TEST_CASE("every function of KessMenu returns") {
    Sweep sweep("KessMenu");
    const auto chooseFirst =
        PATCH_IMPORT(sweep.library.Module(), TrackPopupMenuEx,
                     [](HMENU menu, auto...) -> BOOL { return GetMenuItemID(menu, 0); });
    SweepMethodTable(sweep, sweep.xtra("KessMenu"), [&](const auto& call) {
        const Value menu = sweep.call("kmCreateMenu");
        sweep.call("kmAppendItems", menu, List("a", "", "rw", List("b")));
        call(menu);
        sweep.call("kmDestroyMenu", menu);
    });
}

TEST_CASE("every method of Tamberlo returns") {
    Sweep sweep("Tamberlo");
    sweep.texts.insert(sweep.texts.end(), {"Scripting.Dictionary", "{", "{0}"});
    SweepMethodTable(sweep, sweep.xtra("Tamberlo"), WithoutHandle);
    for (const std::string& message : sweep.messages)
        CHECK_MESSAGE(!TellsOfFault(message), message);
}

TEST_CASE("every member of every kind of wrapper returns") {
    Sweep sweep("Tamberlo");
    const auto keepLayouts =
        PATCH_IMPORT(sweep.library.Module(), LoadKeyboardLayoutA, [](auto...) { return HKL{}; });
    const Value tamberlo = sweep.xtra("Tamberlo");
    const std::string scratchKey = "Software\\Sweep-" + std::to_string(GetCurrentProcessId());

    const auto wrapper = [&](const char* type) {
        return tamberlo.call("CreateWrapper", Symbol(type));
    };
    const auto with = [](const Value& object, Name property, const Value& value) {
        object.set(property, value);
        return object;
    };
    const auto after = [](const Value& object, Name method, auto... args) {
        object.call(method, args...);
        return object;
    };
    const auto dictionary = [&] {
        return after(tamberlo.call("CreateObject", "Scripting.Dictionary"), "Add", "a", 1);
    };
    // Each kind by a member that it has, to show that the sweep did reach it.
    const std::pair<Name, std::function<Value()>> kinds[] = {
        {"EventsHandler", dictionary},
        {"GetAt", [&] { return dictionary().call("_NewEnum"); }},
        {"GUID", [&] { return dictionary().get("TypeLib"); }},
        {"Add", [&] { return dictionary().get("TypeLib").get("Dictionary").call("New"); }},
        {"Year", [&] { return wrapper("Date"); }},
        {"HexString", [&] { return with(wrapper("Binary"), "Value", sweep.lists[3]); }},
        {"MakeUpper", [&] { return with(wrapper("UnicodeString"), "HexString", "610062"); }},
        {"Width", [&] { return with(wrapper("Image"), "Image", Image(3, 3, 32)); }},
        {"ProcessId", [&] { return wrapper("System"); }},
        {"ValueNames",
         [&] { return after(wrapper("RegistryKey"), "Open", "HKEY_CURRENT_USER", scratchKey); }},
    };
    for (const auto& [ownMember, make] : kinds)
        sweep.others.push_back(make());
    for (const auto& [ownMember, make] : kinds) {
        CAPTURE(ownMember.Text());
        sweep.put("data.bin", "some bytes");
        CHECK(SweepWrapper(sweep, make).contains(ownMember));
    }
    CHECK(RegDeleteTreeA(HKEY_CURRENT_USER, scratchKey.c_str()) == ERROR_SUCCESS);
}
