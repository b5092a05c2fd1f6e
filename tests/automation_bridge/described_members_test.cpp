// The member table of a description that does not hold together.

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
