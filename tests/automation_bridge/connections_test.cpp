// How EventsHandler finds an object's source of events, connects to it and lets go.

#include "tests/automation_bridge/listener.h"

namespace {

constexpr DISPID FirstEvent = 1;

struct ConnectingMovie : Movie {
    // Connects a new Probe, and gives the name under which its first event then arrives.
    Value firstEventName() const {
        const Value probe = create();
        probe.set("EventsHandler", listener.object);
        CHECK(FailureOf(probe) == NoFailure);
        if (!server.sink)
            return {};
        fire(*server.sink);
        return listener.takeEvents()[1][1];
    }

    static HRESULT fire(IDispatch& sink) {
        DISPPARAMS none{};
        return sink.Invoke(FirstEvent, IID_NULL, 0, DISPATCH_METHOD, &none, nullptr, nullptr,
                           nullptr);
    }

    const Listener listener;
};

}  // namespace

TEST_CASE_FIXTURE(ConnectingMovie, "the source that the object announces comes first") {
    CHECK(firstEventName() == Symbol("Change"));
    server.announcedSource = DIID_DOtherEvents;
    CHECK(firstEventName() == Symbol("Other"));
}

TEST_CASE_FIXTURE(ConnectingMovie, "next comes the default source of the coclass") {
    server.announcedSource = DIID_DOtherEvents;
    SUBCASE("nothing to announce with") {
        server.withheld = {IID_IProvideClassInfo2};
    }
    SUBCASE("a failed announcement") {
        fail("GetGUID", E_FAIL);
    }
    SUBCASE("an empty announcement") {
        server.announcedSource = IID_NULL;
    }
    SUBCASE("an announced source that is no dispatch interface") {
        server.announcedSource = IID_IVtableEvents;
    }
    SUBCASE("an announced source that refuses the sink") {
        fail("Advise DOtherEvents", E_FAIL);
    }
    CHECK(firstEventName() == Symbol("Change"));
}

TEST_CASE_FIXTURE(ConnectingMovie, "last comes the first dispatchable point that takes the sink") {
    server.withheld = {IID_IProvideClassInfo2, IID_IProvideClassInfo};
    CHECK(firstEventName() == Symbol("Other"));
    fail("GetConnectionInterface DOtherEvents", E_FAIL);
    CHECK(firstEventName() == Symbol("Twofold"));
    fail("Advise IDualEvents", E_FAIL);
    CHECK(firstEventName() == Symbol("Change"));
    server.withheld.push_back(DIID_DProbeEvents);
    CHECK(firstEventName().isVoid());
}

TEST_CASE_FIXTURE(ConnectingMovie, "each step that fails is recorded, and the handler is kept") {
    const Value probe = create();
    const auto check = [&](HRESULT code, const char* text) {
        probe.set("EventsHandler", listener.object);
        CHECK(FailureOf(probe) == Failure{code, text});
        CHECK(probe.get("EventsHandler") == listener.object);
        CHECK(server.sink == nullptr);
    };
    const auto checkFailing = [&](const char* operation, const char* text) {
        fail(operation, E_ABORT);
        check(E_ABORT, text);
        server.before.clear();
    };
    checkFailing("GetTypeInfoCount", "Failed to get GetTypeInfoCount");
    checkFailing("GetTypeInfo", "Failed to get GetTypeInfo");
    checkFailing("FindConnectionPoint", "Failed to FindConnectionPoint");
    server.withheld.push_back(IID_IProvideClassInfo2);
    checkFailing("GetClassInfo", "Failed to get typeinfo on CoClass");
    checkFailing("FindConnectionPoint", "Failed to FindConnectionPoint");
    server.withheld.push_back(IID_IProvideClassInfo);
    checkFailing("EnumConnectionPoints", "Failed to EnumConnectionPoints");
    checkFailing("Next", "Failed to get next connection point");
    server.withheld.push_back(IID_IConnectionPointContainer);
    check(E_NOINTERFACE, "Failed to get IConnectionPointContainer");

    server.withheld = {};
    const Value untyped = create("Fixture.Untyped");
    untyped.set("EventsHandler", listener.object);
    CHECK(FailureOf(untyped) == Failure{S_OK, "Failed. No TypeInfo available"});
}

TEST_CASE_FIXTURE(ConnectingMovie,
                  "a connection outlasts a change of handler, and ends without one") {
    const Value probe = create();
    CHECK(probe.get("EventsHandler") == AllZero());
    probe.set("EventsHandler", 0);
    CHECK(FailureOf(probe) == NoFailure);

    const Listener sprite(Sprite());
    probe.set("EventsHandler", sprite.object);
    const InterfacePtr sink(server.sink);
    probe.call("FireChange", "to the sprite");
    takeOperations();
    probe.set("EventsHandler", listener.object);
    probe.call("FireChange", "to the object");
    CHECK(takeOperations() == "");
    CHECK(sprite.takeEvents().count() == 1);
    CHECK(listener.takeEvents().count() == 1);

    probe.set("EventsHandler", "no object");
    CHECK(server.sink == nullptr);
    CHECK(probe.get("EventsHandler") == AllZero());
    probe.set("EventsHandler", sprite.object);
    CHECK(server.sink == sink.Get());
}

TEST_CASE_FIXTURE(ConnectingMovie,
                  "a later connection to another source has that source's events") {
    const Value probe = create();
    probe.set("EventsHandler", listener.object);
    probe.set("EventsHandler", Value());
    server.announcedSource = DIID_DOtherEvents;
    probe.set("EventsHandler", listener.object);
    REQUIRE(server.sink);
    fire(*server.sink);
    CHECK(listener.takeEvents() == List(Heard("Other")));
}

TEST_CASE_FIXTURE(ConnectingMovie, "a connection that cannot be ended stays the only one") {
    const Value probe = create();
    probe.set("EventsHandler", listener.object);
    fail("Unadvise DProbeEvents", E_ABORT);
    probe.set("EventsHandler", Value());
    CHECK(FailureOf(probe) == Failure{E_ABORT, "Failed to Unadvise"});
    on("Change", [](std::span<const Value>) {
        FAIL_CHECK("an event without a receiver has reached the movie");
        return Value();
    });
    probe.call("FireChange", "to nobody");
    listener.on("Change", [](const Value&) {});

    probe.set("EventsHandler", listener.object);
    probe.call("FireChange", "once");
    CHECK(listener.takeEvents().count() == 1);
}

TEST_CASE_FIXTURE(ConnectingMovie, "a sink that outlives its wrapper answers and calls nobody") {
    Value probe = create();
    const Variant object = toCom(probe);
    probe.set("EventsHandler", listener.object);
    const InterfacePtr sink(server.sink);
    probe = {};
    CHECK(server.sink == nullptr);
    CHECK(ReferencesTo(*sink) == 1);
    CHECK(fire(*sink) == S_OK);
    CHECK(listener.takeEvents() == List());
}

TEST_CASE_FIXTURE(ConnectingMovie, "a strong external connection keeps the sink alive") {
    Value probe = create();
    const ULONG typeReferences = ReferencesTo(*server.typeLibrary);
    probe.set("EventsHandler", listener.object);
    InterfacePtr<IExternalConnection> external;
    REQUIRE(server.sink->QueryInterface(IID_IExternalConnection, external.ReceiveUntyped()) ==
            S_OK);
    CHECK(external->AddConnection(EXTCONN_WEAK, 0) == 0);
    CHECK(external->AddConnection(EXTCONN_STRONG, 0) == 1);
    CHECK(external->AddConnection(EXTCONN_STRONG, 0) == 2);

    // The sink holds the type of its source, which shows how long it lives.
    const Value keepsTheObject = probe.call("Echo", probe);
    IExternalConnection& uncounted = *external;
    external.Reset();
    probe = {};
    CHECK(uncounted.ReleaseConnection(EXTCONN_WEAK, 0, TRUE) == 0);
    CHECK(uncounted.ReleaseConnection(EXTCONN_STRONG, 0, TRUE) == 1);
    CHECK(ReferencesTo(*server.typeLibrary) > typeReferences);
    CHECK(uncounted.ReleaseConnection(EXTCONN_STRONG, 0, TRUE) == 0);
    CHECK(ReferencesTo(*server.typeLibrary) == typeReferences);
}

TEST_CASE_FIXTURE(Movie, "a handler that is set while the first is being connected connects once") {
    const Listener first, second;
    const Value probe = create();
    bool isFirstTime = true;
    server.before["Connected DProbeEvents"] = [&] {
        if (std::exchange(isFirstTime, false))
            probe.set("EventsHandler", second.object);
        return S_OK;
    };
    probe.set("EventsHandler", first.object);
    probe.call("FireChange", "once");
    CHECK(second.takeEvents().count() == 1);
}
