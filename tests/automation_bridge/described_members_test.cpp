// The member table of a description that does not hold together, or whose code crashes.

#include <string>

#include "tests/automation_bridge/described_events.h"

TEST_CASE_FIXTURE(DescribedMovie, "a member whose types do not hold together is left out") {
    // The first slot after IDispatch's, as an offset in the vtable.
    constexpr UINT FirstOffset = 7 * sizeof(void*);
    const InterfacePtr<ITypeInfo> saved =
        SavedEventsInterface(path("described.tlb"),
                             {{L"Single", 1, FirstOffset, 1}, {L"Double", 2, FirstOffset + 4, 2}});
    for (const MalformedFunction& shape : MalformedFunctions()) {
        // In a movie of its own, since a session reads an interface once.
        SUBCASE(shape.what.c_str()) {
            InterfacePtr<ForwardingType> type;
            *type.Receive() = new ForwardingType(saved);
            type->LieAboutFunction(1, shape.lie);
            lies.push_back(type);
            wrap(InterfacePtr<ITypeInfo>(type.Get()));
            CHECK(FailureOf(described) == NoFailure);
            CHECK(described.get("InterfaceName") == "Described.IDescribedEvents");
            CHECK(described.call("Single", 1) == Value());
            CHECK(FailureOf(described) == NoFailure);
            CHECK(CODE_OF(described.call("Double", 1, 2)) == HostErrMethodNotFound);
        }
    }
}

TEST_CASE_FIXTURE(DescribedMovie, "a description that crashes as it is read is let go of") {
    InterfacePtr<ForwardingType> type;
    *type.Receive() = new ForwardingType(SavedEventsInterface(path("described.tlb"), {}));
    InterfacePtr<DescribedSource> source;
    *source.Receive() = new DescribedSource(InterfacePtr<ITypeInfo>(type.Get()));

    // A wrapper of the source reads its members and the constants of its library, and the
    // library's wrapper finds a type in it.
    Value library;
    const auto read = [&] {
        described = fromCom(Dispatch(source.Get()));
        library = described.get("TypeLib");
        return library.kind() == HostValueObject ? library.get("IDescribedEvents") : Value();
    };
    // After a crash at that read, the next wrappers read what the crash left unread. Gives the
    // reads that come before the second wrapper's.
    const auto readAfterCrash = [&](int crashingRead) {
        type->CrashAtRead(crashingRead);
        read();
        const int reads = type->reads;
        type->CrashAtRead(0);
        const Value found = read();
        CHECK(FailureOf(described) == NoFailure);
        CHECK(described.get("InterfaceName") == "Described.IDescribedEvents");
        CHECK(described.call("GetEnum", "describedGrey") == DescribedGrey);
        CHECK(found.get("InterfaceName") == "Described.IDescribedEvents");
        library = {};
        described = {};
        return reads;
    };
    // A session reads a description once, so each crash is in a movie of its own. Once the
    // wrappers have gone, the description is held as much as after a reading without a crash.
    static int reads = 0;
    static ULONG references = 0;
    SUBCASE("without a crash") {
        reads = readAfterCrash(0);
        REQUIRE(reads > 0);
        references = ReferencesTo(*type);
    }
    for (int crashing = 1; crashing <= reads; ++crashing) {
        SUBCASE(("a crash at read " + std::to_string(crashing)).c_str()) {
            readAfterCrash(crashing);
            CHECK(ReferencesTo(*type) == references);
        }
    }
}

TEST_CASE_FIXTURE(DescribedMovie,
                  "a description that crashes as a typed object asks it is let go of") {
    InterfacePtr<ForwardingType> type;
    *type.Receive() = new ForwardingType(SavedEventsInterface(path("described.tlb"), {}));
    wrap(InterfacePtr<ITypeInfo>(type.Get()));
    // A pure dispinterface, which the object does not answer for: so the typed object asks the
    // object's description whether it has it, and the description crashes at its attributes, then
    // at what it implements.
    const Value typed = create().get("TypeLib").get("DVariables");
    const ULONG references = ReferencesTo(*type);
    checkLeavesNothing([&] {
        for (const int read : {1, 2}) {
            CAPTURE(read);
            type->CrashAtRead(read);
            typed.set("Ptr", described);
            CHECK(IsCrash(FailureOf(typed), "ACCESS_VIOLATION"));
        }
        type->CrashAtRead(0);
        typed.set("Ptr", described);
        CHECK(FailureOf(typed) == SystemFailure(E_NOINTERFACE));
        CHECK(ReferencesTo(*type) == references);
    });
}

TEST_CASE_FIXTURE(DescribedMovie,
                  "a class that crashes as a typed object of it is made is let go of") {
    InterfacePtr<ITypeInfo> counter;
    REQUIRE(server.typeLibrary->GetTypeInfoOfGuid(CLSID_Counter, counter.Receive()) == S_OK);
    InterfacePtr<ForwardingType> type;
    *type.Receive() = new ForwardingType(counter);
    wrap(InterfacePtr<ITypeInfo>(type.Get()));
    const Value library = described.get("TypeLib");
    const ULONG references = ReferencesTo(*type);
    // The class is found by the library, then the typed object reads its attributes and the flags
    // of the interface that it calls, and records a crash there itself.
    checkLeavesNothing([&] {
        for (const int read : {1, 2, 3}) {
            CAPTURE(read);
            type->CrashAtRead(read);
            const Value found = library.get("Counter");
            CHECK(IsCrash(FailureOf(found.isVoid() ? library : found), "ACCESS_VIOLATION"));
        }
        type->CrashAtRead(0);
        CHECK(library.get("Counter").get("InterfaceName") == "Fixture.ICounter");
        CHECK(ReferencesTo(*type) == references);
    });
}
