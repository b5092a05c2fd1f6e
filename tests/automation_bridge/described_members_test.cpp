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
    const ULONG references = ReferencesTo(*type);

    // A wrapper of the source reads its members and the constants of its library, and the
    // library's wrapper finds a type in it.
    Value library;
    const auto read = [&] {
        described = fromCom(Dispatch(source.Get()));
        library = described.get("TypeLib");
        return library.kind() == HostValueObject ? library.get("IDescribedEvents") : Value();
    };
    // After a crash at that read, the next wrappers read what the crash left unread, and all is
    // let go of with them. Gives the reads that come before the second wrapper's.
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
        CHECK(ReferencesTo(*type) == references);
        return reads;
    };
    // A session reads a description once, so each crash is in a movie of its own.
    static int reads = 0;
    SUBCASE("without a crash") {
        reads = readAfterCrash(0);
        REQUIRE(reads > 0);
    }
    for (int crashing = 1; crashing <= reads; ++crashing) {
        SUBCASE(("a crash at read " + std::to_string(crashing)).c_str()) {
            readAfterCrash(crashing);
        }
    }
}
