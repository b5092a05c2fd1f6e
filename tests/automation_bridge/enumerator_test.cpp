// Collections, read through the wrapper of their enumerator.

#include "tests/automation_bridge/movie.h"

namespace {

struct CollectionMovie : Movie {
    CollectionMovie() { takeOperations(); }

    const Value probe = create();
    const Value items = probe.get("_NewEnum");
};

}  // namespace

TEST_CASE_FIXTURE(CollectionMovie, "reading in order costs one step each, and going back rewinds") {
    for (const int position : {1, 2, 3})
        CHECK(items.call("GetAt", position) == position * 10);
    CHECK(takeOperations() == "Next, Next, Next");
    CHECK(items.call("GetAt", 2) == 20);
    CHECK(takeOperations() == "Reset, Skip 1, Next");
    CHECK(items.call("GetAt", 2) == 20);

    CHECK(items.call("Count", "ignored") == 3);
    takeOperations();
    CHECK(items.call("GetAt", 1) == 10);
    CHECK(items.call("GetAt", 3) == 30);
    CHECK(takeOperations() == "Next, Skip 1, Next");
}

TEST_CASE_FIXTURE(CollectionMovie, "reading beyond the end gives void and never spoils the count") {
    const auto readBeyond = [&](int position) {
        CHECK(items.call("GetAt", position).isVoid());
        CHECK(FailureOf(items) == NoFailure);
    };
    for (const int position : {4, 5, 100, -1}) {
        CAPTURE(position);
        readBeyond(position);
        CHECK(items.get("Count") == 3);
        readBeyond(position);
        CHECK(items.display().ends_with(", (1), Elements: 3 >"));
        readBeyond(position);
        CHECK(items.call("GetAt", 3) == 30);
    }
}

TEST_CASE_FIXTURE(CollectionMovie, "a skip that reaches the end is taken at its word") {
    CHECK(items.call("GetAt", 5).isVoid());
    CHECK(takeOperations() == "Skip 4, Next");
    CHECK(items.call("GetAt", 2) == 20);
    CHECK(takeOperations() == "Reset, Skip 1, Next");
    CHECK(items.get("Count") == 3);
}

TEST_CASE_FIXTURE(CollectionMovie, "an enumerator that cannot skip is stepped forward") {
    fail("Skip 2", E_NOTIMPL);
    CHECK(items.call("GetAt", 3) == 30);
    // Some fail where there are too few elements to skip, and stay where they are.
    CHECK(items.get("Count") == 3);
    fail("Skip 4", E_FAIL);
    CHECK(items.call("GetAt", 5).isVoid());
    CHECK(items.get("Count") == 3);
}

TEST_CASE_FIXTURE(CollectionMovie, "an enumerator is a list with two members of its own") {
    CHECK(items.ilk() == "List");
    CHECK(items.display().starts_with("< Tamberlo, IEnumVARIANT, 0x"));
    CHECK(items.call("dbxPropList") == List(Symbol("DebugMode"), Symbol("CodePage")));
    CHECK(items.get("Count", {7}) == 3);
    CHECK(probe.call("Echo", items).call("GetAt", 2) == 20);

    CHECK(CODE_OF(items.call("GetAt")) == HostErrArgCount + 2);
    CHECK(CODE_OF(items.call("GetAt", 1, 2)) == HostErrArgCount + 2);
    CHECK(CODE_OF(items.call("GetAt", 1.0)) == HostErrIntegerExpected);
    CHECK(CODE_OF(items.call("GetAt", 0)) == HostErrBadValue);
    CHECK(CODE_OF(items.call("Interface")) == HostErrMethodNotFound);
    CHECK(CODE_OF(items.get("GetAt")) == HostErrPropertyNotFound);
    CHECK(CODE_OF(items.set("Count", 1)) == HostErrPropertyNotFound);
}

TEST_CASE_FIXTURE(CollectionMovie, "an index on _NewEnum picks the element") {
    CHECK(probe.get("_NewEnum", {2}) == 20);
    CHECK(probe.get("_NewEnum", {4}).isVoid());
    CHECK(CODE_OF(probe.get("_NewEnum", {0})) == HostErrBadValue);
    CHECK(CODE_OF(probe.get("_NewEnum", {"2"})) == HostErrIntegerExpected);
}

TEST_CASE_FIXTURE(CollectionMovie, "an element that cannot be had is recorded") {
    fail("Next", E_ACCESSDENIED);
    CHECK(items.call("GetAt", 1).isVoid());
    CHECK(FailureOf(items).code == E_ACCESSDENIED);
    CHECK(probe.get("_NewEnum", {1}).isVoid());
    CHECK(FailureOf(probe) == FailureOf(items));
    server.before.clear();
    CHECK(items.call("GetAt", 1) == 10);
    CHECK(FailureOf(items) == NoFailure);

    Variant elements = Array({Typed(VT_I8, 1LL), Long(2)});
    static_cast<IProbe*>(toCom(probe).pdispVal)->put_Items(elements);
    const Value odd = probe.get("_NewEnum");
    CHECK(odd.call("GetAt", 1).isVoid());
    CHECK(FailureOf(odd) == CannotConvertToLingo);
    CHECK(odd.call("GetAt", 2) == 2);
}

TEST_CASE_FIXTURE(CollectionMovie, "elements that are read or counted are freed") {
    probe.set("Items", List("text", create(), List("more", create())));
    checkLeavesNothing([&] {
        const Value owning = probe.get("_NewEnum");
        CHECK(owning.get("Count") == 3);
        CHECK(owning.call("GetAt", 3)[1] == "more");
        CHECK(probe.get("_NewEnum", {1}) == "text");
    });
}
