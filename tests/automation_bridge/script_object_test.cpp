// The seven methods of xtra("Tamberlo").

#include "tests/automation_bridge/movie.h"
#include "tests/automation_bridge/server_process.h"
#include "tests/support/import_patch.h"

namespace {

// Failures of creation come back as this text in the return value, not as a script error.
// Comparing the whole string checks both the fixed prefix and which HRESULT the library met.
std::string CannotCreate(HRESULT code) {
    return "Cannot create object. " + SystemFailure(code).text;
}

}  // namespace

TEST_CASE_FIXTURE(Movie, "the extension has a version and no children") {
    CHECK(tamberlo.call("Version") == "Tamberlo.2.6.1.127");
    CHECK(tamberlo.call("new", "Fixture.Probe") ==
          "Child instance is not supported. Use xtra instance instead.");
}

TEST_CASE_FIXTURE(Movie, "Init sets the defaults of the wrappers that are made afterwards") {
    // Made before Init runs, so that it can show that defaults are copied into a wrapper when it
    // is made: it still reads 0 and 0 below, after Init has set 2 and 1.
    const Value before = create();
    CHECK(tamberlo.call("Init", 2) == 1);
    CHECK(tamberlo.call("Init", Symbol("UnicodeAsBinaryMode")) == 1);
    // A string, a float, an unknown symbol and a void are answered with 1 like a real setting, but
    // they change nothing: the wrappers made below still get 2 and 1 from the two calls above.
    for (const Value& ignored : {Value("1"), Value(1.0), Symbol("Other"), Value()})
        CHECK(tamberlo.call("Init", ignored) == 1);
    CHECK(tamberlo.call("Init") == 1);

    CHECK(before.get("DebugMode") == 0);
    CHECK(before.get("UnicodeAsBinaryMode") == 0);
    CHECK(create().get("DebugMode") == 2);
    CHECK(create().get("UnicodeAsBinaryMode") == 1);
    // With no second argument the symbol switched the mode on. The 0 switches it off, again for
    // wrappers made from here on.
    tamberlo.call("Init", Symbol("UnicodeAsBinaryMode"), 0);
    CHECK(create().get("UnicodeAsBinaryMode") == 0);
}

TEST_CASE_FIXTURE(Movie, "a class is named by its ProgID or by its class ID") {
    CHECK(create("Fixture.Probe").call("Echo", 5) == 5);
    CHECK(create(TextOf(CLSID_Probe)).call("Echo", 5) == 5);
    // A machine name that is empty or no string counts as none, so the class is created as if the
    // argument had been left out.
    for (const Value& noMachine : {Value(""), Value(5)})
        CHECK(tamberlo.call("CreateObject", "Fixture.Probe", noMachine).call("Echo", 5) == 5);
    checkLeavesNothing([&] { create(); });
}

TEST_CASE_FIXTURE(Movie, "a creation that fails answers with the reason") {
    // A class name that is missing, empty or of the wrong type is refused with E_INVALIDARG, which
    // differs from the CO_E_CLASSSTRING that an unknown name gets.
    CHECK(tamberlo.call("CreateObject") == CannotCreate(E_INVALIDARG));
    CHECK(tamberlo.call("CreateObject", "") == CannotCreate(E_INVALIDARG));
    CHECK(tamberlo.call("CreateObject", 5) == CannotCreate(E_INVALIDARG));
    CHECK(tamberlo.call("CreateObject", "No.Such") == CannotCreate(CO_E_CLASSSTRING));
    // The text is not trimmed: one space before the brace is enough to make a valid class ID
    // unreadable.
    CHECK(tamberlo.call("CreateObject", " " + TextOf(CLSID_Probe)) ==
          CannotCreate(CO_E_CLASSSTRING));
    // This class does exist, unlike No.Such. The creation fails later, when the new object does
    // not answer for the interface that is asked of it.
    CHECK(tamberlo.call("CreateObject", "Fixture.Counter") == CannotCreate(E_NOINTERFACE));
    fail("CreateInstance", E_ACCESSDENIED);
    CHECK(tamberlo.call("CreateObject", "Fixture.Probe") == CannotCreate(E_ACCESSDENIED));
    CHECK(messages.empty());
}

TEST_CASE_FIXTURE(Movie, "a machine name asks for a server in another process there") {
    // The replacement below reads this by reference, so that changing it between two calls decides
    // how the next one ends.
    HRESULT queryResult = S_OK;
    const auto elsewhere = PATCH_IMPORT(
        library.Module(), CoCreateInstanceEx,
        [&](REFCLSID classId, IUnknown*, DWORD context, COSERVERINFO* machine, DWORD count,
            MULTI_QI* queries) {
            // The in-process flag must be missing, as a server loaded into this process could not
            // run on the other machine.
            CHECK(context == (CLSCTX_LOCAL_SERVER | CLSCTX_REMOTE_SERVER));
            CHECK(ToUtf8(machine->pwszName) == "far");
            CHECK(count == 1);
            // COM reports twice: once for the call and once for each interface queried. The
            // failing case returns S_OK and puts the failure here alone, so the library has to
            // look at both. In the other case the real call overwrites this.
            queries->hr = queryResult;
            // The patch covers the library's imports and not those of the test, so this call
            // reaches COM itself. It drops the machine and asks for an in-process server, and
            // "far" is never contacted.
            return FAILED(queryResult) ? S_OK
                                       : CoCreateInstanceEx(classId, nullptr, CLSCTX_INPROC_SERVER,
                                                            nullptr, count, queries);
        });
    CHECK(tamberlo.call("CreateObject", "Fixture.Probe", "far").call("Echo", 5) == 5);
    queryResult = E_ACCESSDENIED;
    CHECK(tamberlo.call("CreateObject", "Fixture.Probe", "far") == CannotCreate(E_ACCESSDENIED));
}

TEST_CASE_FIXTURE(Movie, "GetObject finds the active object of a class while there is one") {
    const Value probe = create();
    // The number marks this instance. Reading 42 below proves that GetObject found this very
    // object and did not create a new one, as a new Probe would not have it.
    probe.set("Number", 42);
    CHECK(tamberlo.call("GetObject", "") == CannotCreate(E_INVALIDARG));
    // The ProgID is known here, but nothing is registered as active yet, hence a moniker error and
    // not a class string error.
    CHECK(tamberlo.call("GetObject", "Fixture.Probe") == CannotCreate(MK_E_UNAVAILABLE));

    // A manifest's ProgID stands for a class ID of this process alone, so no other test sees this.
    CLSID classId;
    // The class ID is looked up and not taken from CLSID_Probe, since the registration must be
    // under the ID that the library will get from the same ProgID.
    REQUIRE(CLSIDFromProgID(L"Fixture.Probe", &classId) == S_OK);
    DWORD registration = 0;
    REQUIRE(RegisterActiveObject(toCom(probe).punkVal, classId, ACTIVEOBJECT_STRONG,
                                 &registration) == S_OK);
    CHECK(tamberlo.call("GetObject", "Fixture.Probe").get("Number") == 42);
    CHECK(tamberlo.call("GetObject", TextOf(classId)).get("Number") == 42);
    // A strong registration holds a reference to the probe, which would keep it alive after the
    // test if it were not revoked.
    RevokeActiveObject(registration, nullptr);
}

TEST_CASE_FIXTURE(Movie, "GetObject2 loads a file into a new object of the class") {
    put("café.txt", "kept in a file");
    const auto load = [&](const std::string& name, const char* progId) {
        return tamberlo.call("GetObject2", path(name), progId);
    };
    CHECK(load("café.txt", "Fixture.Probe").get("Contents") == "kept in a file");
    CHECK(load("missing.txt", "Fixture.Probe") == CannotCreate(STG_E_FILENOTFOUND));
    CHECK(load("café.txt", "Fixture.Counter") == CannotCreate(E_NOINTERFACE));
    // Just the prefix is compared here and in the next check, which leaves open the code that COM
    // gives for these cases.
    CHECK(load("missing.txt", "").text().starts_with("Cannot create object. "));
    CHECK(tamberlo.call("GetObject2").text().starts_with("Cannot create object. "));
    checkLeavesNothing([&] { load("café.txt", "Fixture.Probe"); });
}

TEST_CASE_FIXTURE(Movie, "a loaded object without IDispatch gives a wrapper that holds nothing") {
    put("file.txt", "text");
    // The interface is withheld only while the object is loaded. The wrapper made meanwhile stays
    // empty after the server answers normally again.
    server.withheld = {IID_IDispatch};
    const Value empty = tamberlo.call("GetObject2", path("file.txt"), "Fixture.Probe");
    server.withheld = {};

    CHECK(empty.display() == "< Tamberlo, Unknown interface, 0x00000000, (0) >");
    CHECK(empty.get("InterfaceName") == "");
    CHECK(empty.get("TypeLib").isVoid());
    CHECK(empty.call("GetEnum", "True") == 1);
    CHECK(CODE_OF(empty.call("Echo", 1)) == HostErrMethodNotFound);
    CHECK(CODE_OF(empty.get("Number")) == HostErrPropertyNotFound);
    CHECK(CODE_OF(empty.set("Number", 1)) == HostErrPropertyNotFound);
    // The refusals above were raised as script errors. They leave no trace in the failure that the
    // wrapper records, which is a separate channel.
    CHECK(FailureOf(empty) == NoFailure);
    CHECK(Describe(toCom(empty)) == "DISPATCH null");

    // Connecting a handler needs an object to connect to, so on an empty wrapper this is recorded
    // as E_POINTER and not raised.
    empty.set("EventsHandler", ScriptObject());
    CHECK(FailureOf(empty).code == E_POINTER);
}

TEST_CASE_FIXTURE(Movie, "CreateWrapper knows its kinds by symbol alone") {
    for (const char* kind : {"Date", "SafeArray", "Binary", "UnicodeString", "MBCSString",
                             "RegistryKey", "System", "Image", "TypeLib"}) {
        CAPTURE(kind);
        CHECK(tamberlo.call("CreateWrapper", Symbol(kind)).display().starts_with("< Tamberlo, "));
    }
    // The string "Date" is refused although the symbol of that name is accepted above, and so is a
    // symbol that names no kind.
    for (const Value& other : {Symbol("Object"), Value("Date"), Value(1)})
        CHECK(CODE_OF(tamberlo.call("CreateWrapper", other)) == HostErrGeneric);
    CHECK(CODE_OF(tamberlo.call("CreateWrapper")) == HostErrGeneric);
}

TEST_CASE_FIXTURE(Movie, "a host that runs out of memory during a creation is left in balance") {
    sweepAllocations(
        [&] { return tamberlo.call("CreateObject", "Fixture.Probe"); },
        [](const Outcome& outcome) {
            // A starved creation may end in two ways: with an error code, or with a string, the
            // form in which CreateObject gives its reasons. A run that was not starved must give a
            // working object.
            if (outcome.starved)
                CHECK((FAILED(outcome.code) || outcome.result.kind() == HostValueString));
            else
                CHECK(outcome.result.call("Echo", 5) == 5);
        });
}
