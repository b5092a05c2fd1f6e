// The System wrapper.

#include "tests/automation_bridge/helper_movie.h"

namespace {

struct SystemMovie : HelperMovie {
    const Value system = wrapper("System");
};

// An entry of the running object table, for as long as it lives.
class Running {
public:
    // An item moniker's display name is the delimiter followed by the item, so the name "Tamberlo
    // 12 Probe" is listed as "!Tamberlo 12 Probe".
    Running(const std::wstring& name, IUnknown* object) {
        InterfacePtr<IMoniker> moniker;
        REQUIRE(CreateItemMoniker(L"!", name.c_str(), moniker.Receive()) == S_OK);
        REQUIRE(GetRunningObjectTable(0, table.Receive()) == S_OK);
        // The flag makes the table hold a strong reference, so the object stays registered until
        // the destructor revokes the entry, even if nobody else holds it.
        REQUIRE(table->Register(ROTFLAGS_REGISTRATIONKEEPSALIVE, object, moniker.Get(), &cookie) ==
                S_OK);
    }
    ~Running() { table->Revoke(cookie); }

private:
    InterfacePtr<IRunningObjectTable> table;
    DWORD cookie = 0;
};

// An object that can be scripted only through its site. It must outlive its references.
struct Sited final : IObjectWithSite {
    // The site is kept without a reference of its own, so the caller must hold it for as long as
    // this object is in use.
    explicit Sited(IUnknown* site) : site(site) {}

    // IDispatch is refused here, so whoever wants to script the object has to ask for
    // IObjectWithSite and go on to GetSite.
    HRESULT __stdcall QueryInterface(REFIID interfaceId, void** object) override {
        *object =
            interfaceId == IID_IUnknown || interfaceId == IID_IObjectWithSite ? this : nullptr;
        return *object ? S_OK : E_NOINTERFACE;
    }
    // The counts are constant because the object lives on the stack and is never deleted by a
    // Release.
    ULONG __stdcall AddRef() override { return 1; }
    ULONG __stdcall Release() override { return 1; }
    HRESULT __stdcall SetSite(IUnknown*) override { return E_NOTIMPL; }
    HRESULT __stdcall GetSite(REFIID interfaceId, void** object) override {
        return site->QueryInterface(interfaceId, object);
    }

    IUnknown* site;
};

HKL Layout(std::uint32_t handle) {
    return reinterpret_cast<HKL>(handle);
}

}  // namespace

TEST_CASE_FIXTURE(SystemMovie, "the System wrapper tells of the process, its windows and locale") {
    CHECK(system.display() == "< Tamberlo, System >");
    CHECK(system.ilk() == "String");
    // There is no COM object behind this wrapper, so inside a list that crosses to COM its place
    // is left empty.
    CHECK(ElementsOf(toCom(List(system)))[0].vt == VT_EMPTY);

    CHECK(system.get("ProcessId") == GetCurrentProcessId());
    CHECK(system.get("AppHWND") == reinterpret_cast<std::intptr_t>(AppWindow()));
    CHECK(system.get("StageHWND") == reinterpret_cast<std::intptr_t>(StageWindow()));
    // With this kind of stage window the library reports no handle, although StageWindow gave one
    // a moment ago.
    profile.stageWindowKind = 3;
    CHECK(system.get("StageHWND") == 0);
    CHECK(system.get("DefaultLocaleInfo") ==
          Named({{"SystemDefaultLanguageID", GetSystemDefaultLangID()},
                 {"UserDefaultLanguageID", GetUserDefaultLangID()},
                 {"SystemDefaultLocaleID", GetSystemDefaultLCID()},
                 {"UserDefaultLocaleID", GetUserDefaultLCID()},
                 {"ANSICodePage", GetACP()},
                 {"OEMCodePage", GetOEMCP()}}));
    CHECK(CODE_OF(system.get("ProcessId", {1})) == HostErrPropertyNotFound);
}

TEST_CASE_FIXTURE(SystemMovie, "keyboard layouts are described") {
    char name[KL_NAMELENGTH];
    GetKeyboardLayoutNameA(name);
    // Thread 0 means the calling thread. The low word of the handle is the language and the high
    // word the physical layout, which is how the expected list takes it apart.
    const auto active = reinterpret_cast<std::intptr_t>(GetKeyboardLayout(0));
    CHECK(system.get("KeyboardLayout") == Named({{"LayoutName", name},
                                                 {"LanguageId", LOWORD(active)},
                                                 {"PhysicalLayout", HIWORD(active)},
                                                 {"HKL", active}}));

    std::vector<HKL> loaded{Layout(0x04090409), Layout(0xF002040C)};
    // Copies as many handles as there is room for and returns the full count, so a call with no
    // room just tells how much is needed.
    const auto listing =
        PATCH_IMPORT(library.Module(), GetKeyboardLayoutList, [&](int room, HKL* layouts) {
            std::copy_n(loaded.begin(), room, layouts);
            return static_cast<int>(loaded.size());
        });
    const Value list = system.get("KeyboardLayoutList");
    CHECK(list.count() == 2);
    // The handle 0xF002040C splits into the language 0x040C and the layout 0xF002. The hexadecimal
    // text keeps its leading zero, as it has four digits.
    CHECK(list[2] == Named({{"LanguageIdHex", "040C"},
                            {"LanguageId", 0x040C},
                            {"PhysicalLayout", 0xF002},
                            {"HKL", 0xF002040C}}));
    loaded.clear();
    CHECK(system.get("KeyboardLayoutList") == List());
}

TEST_CASE_FIXTURE(SystemMovie, "a layout is loaded by its name, or by language and variant") {
    std::string asked;
    const auto loading =
        PATCH_IMPORT(library.Module(), LoadKeyboardLayoutA, [&](const char* name, UINT flags) {
            CHECK(flags == (KLF_SUBSTITUTE_OK | KLF_REPLACELANG));
            asked = name;
            // The error is set on each call, whatever the result. For "unknown" it comes with a
            // null handle, and must then be the one recorded.
            SetLastError(ERROR_INVALID_PARAMETER);
            return Layout(asked == "unknown" ? 0 : 77);
        });
    // The variant comes first and each half is written in at least four hexadecimal digits: 1036
    // is 040C, so 1036 with variant 1 gives 0001040C. A name given as text is used as it stands,
    // and the variant 5 beside it is ignored. The half for -1 needs eight digits, so two of them
    // make sixteen.
    const std::pair<std::vector<Value>, std::string> cases[] = {{{1033}, "00000409"},
                                                                {{1036, 1}, "0001040C"},
                                                                {{"00010409", 5}, "00010409"},
                                                                {{"", 2}, "00020000"},
                                                                {{-1, -1}, "FFFFFFFFFFFFFFFF"}};
    for (const auto& [args, name] : cases) {
        CHECK(system.apply("LoadKeyboardLayout", args) == 77);
        CHECK(asked == name);
    }
    CHECK(system.call("LoadKeyboardLayout", "unknown").isVoid());
    CHECK(FailureOf(system) == SystemFailure(ERROR_INVALID_PARAMETER));
}

TEST_CASE_FIXTURE(SystemMovie, "a failure to unload a layout is recorded, one to activate it not") {
    const auto activating = PATCH_IMPORT(
        library.Module(), ActivateKeyboardLayout,
        [](HKL layout, UINT flags) { return Layout(layout == Layout(77) && flags == 0 ? 66 : 0); });
    const auto unloading = PATCH_IMPORT(library.Module(), UnloadKeyboardLayout, [](HKL layout) {
        // The error is set even when the unloading succeeds. The last check of the test thus
        // proves that the library looks at the result first, and not at the last error alone.
        SetLastError(ERROR_INVALID_HANDLE);
        return layout == Layout(77);
    });
    system.call("UnloadKeyboardLayout", 5);
    CHECK(RecordedBy(system) == ERROR_INVALID_HANDLE);
    // A null result is simply passed on as 0. The failure recorded by the unloading has gone by
    // now, and this call has not put one in its place.
    CHECK(system.call("ActivateKeyboardLayout", 5) == 0);
    CHECK(FailureOf(system) == NoFailure);
    CHECK(system.call("ActivateKeyboardLayout", 77) == 66);
    CHECK(system.call("UnloadKeyboardLayout", 77).isVoid());
    CHECK(FailureOf(system) == NoFailure);
}

TEST_CASE_FIXTURE(SystemMovie, "the running objects that Lingo could use are listed") {
    const std::string process = std::to_string(GetCurrentProcessId());
    // The table is shared with other programs, so the process ID in the names keeps their entries,
    // and those of another run of the tests, out of the filtered listings.
    const std::string prefix = "Tamberlo " + process + " ";
    const std::wstring widePrefix(prefix.begin(), prefix.end());
    const Value probe = create();
    probe.set("Number", 42);
    const Variant object = toCom(probe);
    // Declared before the entries and after the variant that holds the probe. It thus outlives its
    // registration, and its site outlives it.
    Sited sited(object.punkVal);
    const Running entries[] = {{widePrefix + L"Probe", object.punkVal},
                               {widePrefix + L"Sited", &sited},
                               {widePrefix + L"Untyped", toCom(create("Fixture.Untyped")).punkVal},
                               {widePrefix + L"Plain", toCom(probe.call("NewCounter")).punkVal}};

    system.set("CodePage", 1251);
    // Other programs may have entries too, so without a filter there is just a lower bound.
    CHECK(system.call("GetRunningObjectTable").count() >= 2);
    // The second filter is matched against the type's name, in any position and case: "ure.iPRO"
    // lies in "Fixture.IProbe". Of the four entries, Probe and Sited pass, and Sited has that type
    // because it is asked for its site.
    CHECK(system.call("GetRunningObjectTable", prefix, "ure.iPRO").count() == 2);
    CHECK(system.call("GetRunningObjectTable", Value(), "No.Such.Type") == List());
    for (const char* item : {"Probe", "Sited"}) {
        // The first filter works likewise on the display name, so "BERLO" matches inside
        // "Tamberlo". Prefix, process and item together leave one entry.
        const Value found =
            system.call("GetRunningObjectTable", "BERLO " + process + " " + item, "");
        REQUIRE(found.count() == 1);
        // The wrapper is made by the listing, so the expected list has to borrow it. What it wraps
        // is checked by the number 42 that was set on the probe.
        const Value wrapped = found[1].get("Object");
        CHECK(found[1] == Named({{"DisplayName", "!" + prefix + item},
                                 {"Name", "Fixture.IProbe"},
                                 {"Object", wrapped}}));
        CHECK(wrapped.get("Number") == 42);
        // The code page was set on the System wrapper before the listing, and the wrappers that it
        // makes take it over.
        CHECK(wrapped.get("CodePage") == 1251);
    }

    const auto unreachable =
        PATCH_IMPORT(library.Module(), GetRunningObjectTable, [](auto...) { return E_UNEXPECTED; });
    // Without a table the answer is still a list, an empty one, so a script can go through it. The
    // reason is in the recorded failure.
    CHECK(system.call("GetRunningObjectTable") == List());
    CHECK(RecordedBy(system) == E_UNEXPECTED);
}

TEST_CASE_FIXTURE(SystemMovie, "the System wrapper refuses wrong arguments") {
    // Added to HostErrArgCount, 1 stands for too few arguments and 2 for too many, as the empty
    // and the overlong argument lists here show.
    CheckRefusals(system, {{"GetRunningObjectTable", {"", "", ""}, HostErrArgCount + 2},
                           {"GetRunningObjectTable", {"", 1}, HostErrStringExpected},
                           {"ActivateKeyboardLayout", {}, HostErrArgCount + 1},
                           {"UnloadKeyboardLayout", {"1"}, HostErrIntegerExpected},
                           {"LoadKeyboardLayout", {}, HostErrArgCount + 1},
                           {"LoadKeyboardLayout", {1, 1, 1}, HostErrArgCount + 2},
                           {"LoadKeyboardLayout", {1.0}, HostErrIntegerExpected},
                           {"LoadKeyboardLayout", {"00000409", "1"}, HostErrIntegerExpected}});
}
