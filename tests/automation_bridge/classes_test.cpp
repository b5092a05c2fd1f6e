// The three classes as the host meets them, before and beneath any Lingo statement.

#include "tests/automation_bridge/movie.h"
#include "tests/support/import_patch.h"

namespace {

constexpr GUID ScriptClass = "73B23ED2-4D00-4FFE-BBDD-E44146084F55"_guid;
constexpr GUID ValueClass = "07E78F49-F332-4088-B8D9-A055493673C9"_guid;

constexpr HostSymbol AutomationKind = -100;
constexpr HostSymbol EnumeratorKind = -101;
constexpr HostSymbol NoKind = -107;

// A new instance of the value class, which has no wrapper yet.
struct BareValue {
    explicit BareValue(const Library& library) : first(library.Create<IXtraValueObject>()) {
        REQUIRE(second.QueryFrom(*first) == S_OK);
    }

    HRESULT become(HostSymbol kind) const { return first->SetProp(kind, 0, nullptr, nullptr); }

    Value asValue() const {
        auto cell = std::make_unique<ValueObjectCell>();
        cell->object2 = second;
        return Value(std::move(cell));
    }

    std::vector<HRESULT> reservedAnswers() const {
        ReservedWord firstOut = 1;
        ReservedWord secondOut = 1;
        const std::vector answers = {first->ReservedOp1(&firstOut), first->ReservedOp2(0, 0),
                                     first->ReservedOp3(0, 0),      first->ReservedOp5(0, 0),
                                     first->ReservedOp6(0),         first->ReservedOp7(0),
                                     first->ReservedOp8(0),         second->ReservedOp1(&secondOut),
                                     second->ReservedOp4(0, 0),     second->ReservedOp5(0, 0),
                                     second->ReservedOp6(0),        second->ReservedOp7(0),
                                     second->ReservedOp8(0),        second->ReservedOp9(0, 0),
                                     second->ReservedOp10(0),       second->ReservedOp11(0),
                                     second->ReservedOp12(0)};
        CHECK(firstOut == 0);
        CHECK(secondOut == 0);
        return answers;
    }

    InterfacePtr<IXtraValueObject> first;
    InterfacePtr<IXtraValueObject2> second;
};

bool ThreadRunsCom() {
    APTTYPE type;
    APTTYPEQUALIFIER qualifier;
    return CoGetApartmentType(&type, &qualifier) == S_OK &&
           qualifier != APTTYPEQUALIFIER_IMPLICIT_MTA;
}

}  // namespace

TEST_CASE_FIXTURE(Movie, "the class table has the script class and the value class") {
    const std::pair<GUID, GUID> expected[] = {
        {ScriptClass, IID_IClassFactory},    {ScriptClass, IMoaMmXScript::Iid},
        {ScriptClass, IXtraAttach::Iid},     {ValueClass, IID_IClassFactory},
        {ValueClass, IXtraValueObject::Iid}, {ValueClass, IXtraValueObject2::Iid}};
    constexpr int RegistrationEntries = 2;
    CHECK(std::ranges::equal(
        std::span(library.Classes()).subspan(RegistrationEntries), expected, {},
        [](const ClassInfoEntry& entry) { return std::pair(entry.classId, entry.interfaceId); }));

    for (const auto& [classId, size] : {std::pair(ScriptClass, 32), std::pair(ValueClass, 28)}) {
        std::int32_t recordSize = 0;
        CreateCallback create = nullptr;
        DestroyCallback destroy = nullptr;
        CHECK(library.Exported().getClassForm(&classId, &recordSize, &create, &destroy) == S_OK);
        CHECK(recordSize == size);
    }
}

TEST_CASE_FIXTURE(Movie, "Register enters the script class three times, last with its methods") {
    const std::vector<RegistryEntry> entries = library.Register();
    REQUIRE(entries.size() == 3);
    CHECK(std::ranges::count(entries, ScriptClass, &RegistryEntry::classId) == 3);
    CHECK(entries[0].interfaceId == IXtraAttach::Iid);
    CHECK(entries[1].interfaceId == IXtraValueObject::Iid);
    CHECK(entries[2].interfaceId == IMoaMmXScript::Iid);
    CHECK(entries[0].values.size() + entries[1].values.size() + entries[2].values.size() == 1);
    CHECK(library.MethodTableText() ==
          "xtra Tamberlo\n"
          "-- Tamberlo (COM Automation for Director)\n"
          "-- \n"
          R"(new object me, string progId -- Same as CreateObject,
+Init object me, * -- initializes COM. Returns true if successfull
+CreateObject object me, string progId, * -- creates an instance of the object
+GetObject object me, String progId -- gets an active instance of the object if any
+GetObject2 object me, String path, String progId -- gets an active instance of the object if any
-- Example:
-- tmb = xtra("Tamberlo")
-- objWord = tmb.CreateObject("Word.Application")
-- objWord.visible = true
-- put objWord.Interface()
+Version object me -- returns the Tamberlo version string
-- put Version(xtra"Tamberlo")
+SetBusyHandler object me, any handler -- sets the parent script instance to be a busy state handler
-- SetBusyHandler(xtra"Tamberlo", new(script("BusyHandler")))
+CreateWrapper object me, symbol type -- creates an instance of the specified wrapper
-- type: #Date, #Binary, #UnicodeString, #RegistryKey, #System, #Image, #TypeLib
-- Use put objWrapper.interface() to see its interface
)");
}

TEST_CASE_FIXTURE(Movie, "an instance of the value class answers only once it has a kind") {
    const BareValue bare(library);
    const Value value = bare.asValue();
    CHECK(bare.become(NoKind) == HostErrNoObject);
    CHECK(bare.second->SetProp(AutomationKind, 0, nullptr, nullptr) == HostErrNoObject);
    for (const HRESULT answer : bare.reservedAnswers())
        CHECK(answer == HostErrNoObject);
    CHECK(CODE_OF(value.get("Failed")) == HostErrNoObject);
    CHECK(CODE_OF(value.call("String")) == HostErrNoObject);
    CHECK(CODE_OF(value.countOf("Failed")) == HostErrNoObject);
    CHECK(CODE_OF(value.display()) == HostErrNoObject);
    CHECK(CODE_OF(value.ilk()) == HostErrNoObject);

    CHECK(bare.become(AutomationKind) == S_OK);
    for (const HRESULT answer : bare.reservedAnswers())
        CHECK(answer == HostErrNotImplemented);
    CHECK(bare.second->RefusedOp(0) == HostErrNoObject);
    HostValue forwarded = AllZeroValue;
    CHECK(bare.first->GetPropForward(&value.Raw(), Name("Succeeded").symbol, 0, nullptr,
                                     &forwarded) == S_OK);
    CHECK(Value::Adopt(forwarded) == 1);
}

TEST_CASE_FIXTURE(Movie, "an enumerator wrapper without an enumerator has nothing to count") {
    const BareValue bare(library);
    REQUIRE(bare.become(EnumeratorKind) == S_OK);
    const Value empty = bare.asValue();
    CHECK(CODE_OF(empty.call("GetAt", 1)) == HostErrMethodNotFound);
    CHECK(CODE_OF(empty.call("Count")) == HostErrMethodNotFound);
    CHECK(empty.get("Count").isVoid());
    CHECK(FailureOf(empty) == SystemFailure(E_POINTER));
}

TEST_CASE_FIXTURE(Movie, "a host with only the first service for objects gets wrappers too") {
    Withhold<IHostObjectValues2>();
    const Value probe = create();
    probe.set("Peer", create());
    probe.get("Peer").set("Number", 5);
    CHECK(probe.get("Peer").get("Number") == 5);
    CHECK(probe.get("_NewEnum", {2}) == 20);
    CHECK(probe.countOf("_NewEnum") == 3);
}

TEST_CASE_FIXTURE(Movie, "a wrapper that could not be made is never reported as made") {
    const Value probe = create();
    for (const char* operation : {"CreateHostObject", "XtraObjectToValue"}) {
        CAPTURE(operation);
        Refuse(operation);
        CHECK(CODE_OF(tamberlo.call("CreateObject", "Fixture.Probe")) == HostErrException);
        CHECK(CODE_OF(tamberlo.call("CreateWrapper", Symbol("Binary"))) == HostErrException);
        CHECK(probe.get("_NewEnum").isVoid());
        Allow(operation);
        CHECK(FailureOf(probe) == CannotConvertToLingo);
    }
}

TEST_CASE_FIXTURE(Movie, "COM runs until the last wrapper and script instance have gone") {
    CHECK(!ThreadRunsCom());
    library.SharedScript();
    CHECK(ThreadRunsCom());

    tamberlo.call("Init", 1);
    Value probe = create();
    library.DropSharedScript();
    CHECK(ThreadRunsCom());
    CHECK(probe.call("Echo", Symbol("shadeGrey")) == 7);

    // The object must go while COM still runs.
    const auto end =
        PATCH_IMPORT(library.Module(), CoUninitialize, [this, live = server.liveObjects] {
            CHECK(server.liveObjects < live);
            CoUninitialize();
        });
    probe = {};
    CHECK(!ThreadRunsCom());

    // The next session knows nothing of this one.
    const Value untyped = create("Fixture.Untyped");
    CHECK(untyped.get("DebugMode") == 0);
    CHECK(CODE_OF(untyped.call("GetEnum", "shadeGrey")) == HostErrGeneric);
}

TEST_CASE_FIXTURE(Movie, "a host's own multithreaded apartment is used and left running") {
    REQUIRE(CoInitializeEx(nullptr, COINIT_MULTITHREADED) == S_OK);
    CHECK(tamberlo.call("Init") == 1);
    CHECK(create().call("Echo", 5) == 5);
    library.DropSharedScript();
    CHECK(ThreadRunsCom());
    CoUninitialize();
}

TEST_CASE_FIXTURE(Movie, "without COM nothing is created") {
    const auto broken =
        PATCH_IMPORT(library.Module(), CoInitialize, [](void*) { return E_OUTOFMEMORY; });
    CHECK(tamberlo.call("Init") == 0);
    for (const char* method : {"CreateObject", "GetObject", "GetObject2", "CreateWrapper"}) {
        CHECK(tamberlo.call(method, "Fixture.Probe") ==
              "COM Initialization failed. Cannot create any object.");
    }
}
