// A server that crashes takes neither the title down nor anything of the bridge's with it.

#include "tests/automation_bridge/listener.h"

namespace {

// Raised with flags of 0, so the return is reached only if a handler resumes execution. It is
// there to give the function the signature that the server's hooks take, so that Crash can be
// assigned to them directly.
HRESULT Crash() {
    RaiseException(EXCEPTION_ACCESS_VIOLATION, 0, 0, nullptr);
    return S_OK;
}

bool HasCrashed(const Value& wrapper) {
    return IsCrash(FailureOf(wrapper), "ACCESS_VIOLATION");
}

}  // namespace

TEST_CASE_FIXTURE(Movie, "a crash in a method is recorded by name, as often as it happens") {
    // Each pair holds the symbol that tells the server how to crash and the exception name that
    // the record must then carry.
    const std::pair<const char*, const char*> crashes[] = {{"crashAccess", "ACCESS_VIOLATION"},
                                                           {"crashDivision", "INT_DIVIDE_BY_ZERO"},
                                                           {"crashRaised", ""},
                                                           {"crashStack", "STACK_OVERFLOW"}};
    const Value probe = create();
    // The rounds matter most for the stack overflow: Windows takes away the guard page when it is
    // hit, and unless it is restored the next overflow ends the process. Rounds two and three
    // therefore run on a stack that has overflowed already.
    for (int round = 0; round < 3; ++round) {
        for (const auto& [kind, name] : crashes) {
            CHECK(probe.call("Crash", Symbol(kind)).isVoid());
            CHECK_MESSAGE(IsCrash(FailureOf(probe), name), FailureOf(probe));
            // An ordinary call after each crash shows that the same object is still usable.
            CHECK(probe.call("Echo", "alive") == "alive");
        }
    }
}

TEST_CASE_FIXTURE(Movie, "the other exceptions that have a name are recorded by it too") {
    const Value probe = create();
    // Only the first element is spelled as a pair. The element type of the list is deduced from
    // it, and the second braces are then converted to that type.
    for (const auto& [code, name] :
         {std::pair(EXCEPTION_FLT_DIVIDE_BY_ZERO, "FLT_DIVIDE_BY_ZERO"),
          {EXCEPTION_NONCONTINUABLE_EXCEPTION, "NONCONTINUABLE_EXCEPTION"}}) {
        server.onInvoke = [code](const Invocation&) {
            RaiseException(code, EXCEPTION_NONCONTINUABLE, 0, nullptr);
            return S_OK;
        };
        probe.get("Number");
        CHECK_MESSAGE(IsCrash(FailureOf(probe), name), FailureOf(probe));
    }
}

TEST_CASE_FIXTURE(Movie, "a crash in a call leaks none of its arguments") {
    const Value probe = create();
    // The list holds a reference to the wrapper, so whoever fails to let go of the list keeps the
    // wrapper too.
    const Value owning = List("text", probe);
    server.onInvoke = [](const Invocation&) { return Crash(); };
    checkLeavesNothing([&] {
        // The three statements take different ways through the bridge: a method with a
        // by-reference and a named argument, an indexed property that is read, and a property that
        // is set.
        probe.call("Amend", 1, Variable("text"), Named({{"Any", owning}}));
        CHECK(HasCrashed(probe));
        probe.get("Item", {owning});
        CHECK(HasCrashed(probe));
        probe.set("Items", owning);
        CHECK(HasCrashed(probe));
    });
}

TEST_CASE_FIXTURE(Movie, "a crash while a name is looked up or an object is examined is recorded") {
    const Value probe = create();
    server.before["GetIDsOfNames Fatal"] = Crash;
    checkLeavesNothing([&] { probe.call("Fatal"); });
    CHECK(HasCrashed(probe));

    server.before["GetTypeInfo"] = Crash;
    checkLeavesNothing([&] { probe.get("TypeLib"); });
    CHECK(HasCrashed(probe));

    // A new wrapper records the crash itself, and then does without type information.
    checkLeavesNothing([&] { CHECK(HasCrashed(probe.call("Echo", probe))); });
    // The GetTypeInfo hook is still in force here, so this call has to work on an object whose
    // type information cannot be had.
    CHECK(create().call("Echo", 5) == 5);
}

TEST_CASE_FIXTURE(Movie, "a crash in an enumerator reaches the host through no entry") {
    const Value probe = create();
    const Value items = probe.get("_NewEnum");
    // Set only now, so that obtaining the enumerator above is not affected.
    server.before["Next"] = Crash;
    checkLeavesNothing([&] {
        CHECK(items.call("GetAt", 1).isVoid());
        CHECK(HasCrashed(items));
        CHECK(CODE_OF(probe.countOf("_NewEnum")) != S_OK);
        // The text is not compared; what counts is that control comes back.
        CODE_OF(items.display());
        items.call("Put");
    });
}

TEST_CASE_FIXTURE(Movie, "a crash while events are connected or disconnected is survived") {
    const Listener listener;
    Value probe = create();
    server.before["Advise DProbeEvents"] = Crash;
    checkLeavesNothing([&] { probe.set("EventsHandler", listener.object); });
    CHECK(HasCrashed(probe));

    // Replaces the whole map, which also removes the crash in Advise. The next line can therefore
    // connect, and setting the void value after it runs into the crash in Unadvise.
    server.before = {{"Unadvise DProbeEvents", Crash}};
    probe.set("EventsHandler", listener.object);
    probe.set("EventsHandler", Value());
    CHECK(HasCrashed(probe));
    probe = {};
    CHECK(server.sink == nullptr);
}

TEST_CASE_FIXTURE(Movie, "a crash in a call made by an event handler ends that call alone") {
    const Listener listener;
    const Value probe = create();
    probe.set("EventsHandler", listener.object);
    listener.on("Change", [&](const Value& arguments) {
        probe.call("Crash", Symbol("crashAccess"));
        // Runs inside FireChange below. The 1 that FireChange returns is this Cancel, so it proves
        // both that the inner crash was recorded and that the handler went on after it.
        arguments.set("Cancel", HasCrashed(probe));
    });
    CHECK(probe.call("FireChange", "text") == 1);
}

TEST_CASE_FIXTURE(Movie, "a crash during a creation fails the statement and is shown") {
    server.before["Load"] = Crash;
    CHECK(CODE_OF(tamberlo.call("GetObject2", "file", "Fixture.Probe")) == HostErrException);
    // Ends the test if there is no message, as the next line reads messages[0].
    REQUIRE(messages.size() == 1);
    CHECK(IsCrash({0, messages[0]}, "ACCESS_VIOLATION"));
}

TEST_CASE_FIXTURE(Movie, "an object that crashes as it is released leaves no wrapper behind") {
    Value probe = create();
    Value items = probe.get("_NewEnum");
    Value counter = probe.get("TypeLib").get("Counter").call("New");
    int crashes = 0;
    server.afterDestruction = [&] {
        // Counted before the crash, because control does not come back from Crash to this
        // function. Three crashes mean that the enumerator, the probe and the counter were each
        // destroyed although the one before had crashed.
        ++crashes;
        Crash();
    };
    items = {};
    probe = {};
    counter = {};
    CHECK(crashes == 3);
}

TEST_CASE_FIXTURE(Movie, "an event argument that points nowhere does not crash the source") {
    const Listener listener;
    const Value probe = create();
    probe.set("EventsHandler", listener.object);
    constexpr DISPID ChangeEvent = 1;
    // Windows maps nothing into the lowest 64 KB of a process, so reading a long through address
    // 16 faults.
    constexpr std::uintptr_t Unmapped = 16;
    Variant wild = Typed(VT_BYREF | VT_I4, Unmapped);
    DISPPARAMS parameters{&wild, nullptr, 1, 0};
    CHECK(server.sink->Invoke(ChangeEvent, IID_NULL, 0, DISPATCH_METHOD, &parameters, nullptr,
                              nullptr, nullptr) == S_OK);
    // One argument was sent, so the event is heard with a void Text and without the Cancel that
    // the complete event below has.
    CHECK(listener.takeEvents() == List(Heard("Change", {{"Text", Value()}})));

    // Nor do arguments that are nowhere; and what the delivery held is let go of.
    checkLeavesNothing([&] {
        // Claims two arguments, one of them named, while both arrays are null. This event is not
        // delivered at all, and the next ordinary one still is.
        DISPPARAMS nowhere{nullptr, nullptr, 2, 1};
        CHECK(server.sink->Invoke(ChangeEvent, IID_NULL, 0, DISPATCH_METHOD, &nowhere, nullptr,
                                  nullptr, nullptr) == S_OK);
    });
    CHECK(listener.takeEvents() == List());
    CHECK(probe.call("FireChange", "text") == 0);
    CHECK(listener.takeEvents() == List(Heard("Change", {{"Text", "text"}, {"Cancel", 0}})));
}
