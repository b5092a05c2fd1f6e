// Events on their way to Lingo, and their by-reference arguments on the way back.

#include "tests/automation_bridge/listener.h"

namespace {

constexpr DISPID ChangeEvent = 1;
constexpr DISPID QuitEvent = 2;
constexpr DISPID UnknownEvent = 99;

struct ListeningMovie : Movie {
    ListeningMovie() {
        probe.set("EventsHandler", listener.object);
        REQUIRE(server.sink);
    }

    // Calls the sink as a source does. The arguments are in the order of the declaration, the named
    // ones last.
    void fire(DISPID event, std::vector<Variant> arguments = {},
              std::vector<DISPID> names = {}) const {
        std::ranges::reverse(arguments);
        std::ranges::reverse(names);
        DISPPARAMS parameters{arguments.data(), names.data(), arguments.size(), names.size()};
        Variant result;
        CHECK(InterfacePtr(server.sink)
                  ->Invoke(event, IID_NULL, 0, DISPATCH_METHOD, &parameters, &result, nullptr,
                           nullptr) == S_OK);
        CHECK(Describe(result) == "ERROR 0");
    }

    // The handler of Change puts these into the places of its arguments.
    void answerWith(const Value& answers) const {
        listener.on("Change", [answers](const Value& arguments) {
            for (int position = 1; position <= answers.count(); ++position)
                arguments.setAt(position, answers[position]);
        });
    }

    const Listener listener;
    Value probe = create();
};

}  // namespace

TEST_CASE_FIXTURE(ListeningMovie, "an event calls its own handler, then IncomingEvent") {
    CHECK(probe.call("FireChange", "unheeded") == 0);
    CHECK(listener.takeEvents() == List(Heard("Change", {{"Text", "unheeded"}, {"Cancel", 0}})));

    listener.on("Change", [&](const Value& arguments) {
        CHECK(listener.takeEvents() == List());
        arguments.set("Cancel", 1);
        throw ScriptError(HostErrGeneric);
    });
    CHECK(probe.call("FireChange", "heeded") == 1);
    CHECK(listener.takeEvents() == List(Heard("Change", {{"Text", "heeded"}, {"Cancel", 1}})));
    CHECK(FailureOf(probe) == NoFailure);
}

TEST_CASE_FIXTURE(ListeningMovie, "events and arguments are named from the type library") {
    fire(QuitEvent, {Long(1)});
    fire(UnknownEvent);
    fire(ChangeEvent, {Long(1), Long(2), Long(3)});
    fire(ChangeEvent, {Long(1), Long(2), Long(3), Long(4)}, {1, 0, 7, -1});
    CHECK(listener.takeEvents() ==
          List(Heard("_quit", {{"Arg1", 1}}),
               Heard("Change", {{"Text", 1}, {"Cancel", 2}, {"Arg3", 3}}),
               Heard("Change", {{"Cancel", 1}, {"Text", 2}, {"Arg3", 3}, {"Arg4", 4}})));
}

TEST_CASE_FIXTURE(ListeningMovie, "the sink describes its source and takes only method calls") {
    IDispatch& sink = *server.sink;
    DISPPARAMS none{};
    CHECK(sink.Invoke(ChangeEvent, IID_IUnknown, 0, DISPATCH_METHOD, &none, nullptr, nullptr,
                      nullptr) == DISP_E_UNKNOWNINTERFACE);
    CHECK(sink.Invoke(ChangeEvent, IID_NULL, 0, DISPATCH_PROPERTYGET, &none, nullptr, nullptr,
                      nullptr) == DISP_E_MEMBERNOTFOUND);
    CHECK(listener.takeEvents() == List());

    UINT count = 0;
    CHECK(sink.GetTypeInfoCount(&count) == S_OK);
    CHECK(count == 1);
    InterfacePtr<ITypeInfo> type;
    CHECK(sink.GetTypeInfo(0, 0, type.Receive()) == S_OK);
    CHECK(type);
    Variant name = Bstr(L"Quit");
    DISPID member = 0;
    CHECK(sink.GetIDsOfNames(IID_IUnknown, &name.bstrVal, 1, 0, &member) ==
          DISP_E_UNKNOWNINTERFACE);
    CHECK(sink.GetIDsOfNames(IID_NULL, &name.bstrVal, 1, 0, &member) == S_OK);
    CHECK(member == QuitEvent);

    InterfacePtr<IUnknown> other;
    CHECK(sink.QueryInterface(DIID_DOtherEvents, other.ReceiveUntyped()) == E_NOINTERFACE);
}

TEST_CASE_FIXTURE(ListeningMovie, "an answer goes back in the type that the source passed") {
    struct Case {
        VARTYPE type;
        Value answer;
        const char* stored;
    };
    const Case cases[] = {
        {VT_I1, -5, "I1 -5"},
        {VT_UI1, 200, "UI1 200"},
        {VT_I2, -300, "I2 -300"},
        {VT_UI2, "65535", "UI2 65535"},
        {VT_BOOL, 1, "BOOL -1"},
        {VT_I4, 2.75, "I4 3"},
        {VT_UI4, 70000, "UI4 70000"},
        {VT_INT, -7, "INT -7"},
        {VT_UINT, 7, "UINT 7"},
        {VT_R4, 0.25, "R4 0.25"},
        {VT_R8, 3, "R8 3"},
        {VT_CY, 12.5, "CY 12.5"},
        {VT_DATE, 100.5, "DATE 100.5"},
        {VT_I8, -1, "I8 -1"},
        {VT_UI8, 5, "UI8 5"},
        {VT_DECIMAL, -0.125, "DECIMAL -0.125"},
        {VT_BSTR, 5, "BSTR 5"},
        {VT_UI1, 256, "UI1 0"},
        {VT_I4, "no number", "I4 0"},
        {VT_I4, Point(1, 2), "I4 0"},
    };
    for (const Case& row : cases) {
        Variant target = Changed(Long(0), row.type);
        answerWith(List(row.answer));
        fire(ChangeEvent, {RefTo(target)});
        target.vt = row.type;  // which a DECIMAL overlays
        CHECK(Describe(target) == row.stored);
    }
    CHECK(FailureOf(probe) == NoFailure);
}

TEST_CASE_FIXTURE(ListeningMovie, "an answer fills its own argument and no byte beside it") {
    constexpr BYTE Guard = 0xAA;
    for (const auto& [type, size] : {std::pair(VT_I1, 1), {VT_BOOL, 2}, {VT_I4, 4}, {VT_I8, 8}}) {
        alignas(LONGLONG) std::array<BYTE, sizeof(VARIANT)> memory;
        memory.fill(Guard);
        answerWith(List(0));
        fire(ChangeEvent, {Typed(VT_BYREF | type, memory.data())});
        CHECK(std::ranges::count(memory, Guard) == std::ssize(memory) - size);
    }

    Variant first = Long(1);
    Variant third = Bstr(L"3");
    Variant fourth = Long(4);
    answerWith(List(10, 20, "thirty", List("forty")));
    fire(ChangeEvent, {RefTo(first), Long(2), RefTo(third), Typed(VT_BYREF | VT_VARIANT, &fourth)},
         {1, 0});
    CHECK(Describe(Array({first, third, fourth})) == "[I4 10, BSTR thirty, [BSTR forty]]");
}

TEST_CASE_FIXTURE(ListeningMovie,
                  "a handler that changes the number of arguments answers nothing") {
    listener.on("Change", [](const Value& arguments) {
        arguments.set("Cancel", 1);
        arguments.addProp(Symbol("Extra"), 0);
    });
    CHECK(probe.call("FireChange", "text") == 0);
}

TEST_CASE_FIXTURE(ListeningMovie, "an argument that arrives as void and stays so is left alone") {
    for (const Variant& original : {Variant(), Typed(VT_I8, 5LL), Typed(VT_UI4, UINT32_MAX)}) {
        Variant target = original;
        fire(ChangeEvent, {original, Typed(VT_BYREF | VT_VARIANT, &target)});
        CHECK(listener.takeEvents() == List(Heard("Change", {{"Text", {}}, {"Cancel", {}}})));
        CHECK(Describe(target) == Describe(original));
    }
    CHECK(FailureOf(probe) == NoFailure);
}

TEST_CASE_FIXTURE(ListeningMovie,
                  "what an answer replaces is freed, and what it brings is counted") {
    const Value other = create();
    const Variant oldObject = toCom(create());
    const Variant newObject = toCom(other);
    const auto exchange = [&](const Variant& original, bool inVariant) {
        Variant target = original;
        fire(ChangeEvent, {inVariant ? Typed(VT_BYREF | VT_VARIANT, &target) : RefTo(target)});
        listener.takeEvents();
        return target;
    };
    for (const Value& answer : {Value("text"), other, List("text", other), Symbol("Nothing")}) {
        CAPTURE(answer);
        answerWith(List(answer));
        checkLeavesNothing([&] {
            for (const Variant& original : {Bstr(L"old"), oldObject, Unknown(oldObject.punkVal),
                                            Array({Bstr(L"old"), oldObject}), Long(0)}) {
                exchange(original, false);
                exchange(original, true);
            }
        });
    }
    CHECK(Describe(exchange(oldObject, false)) == "DISPATCH null");
    answerWith(List(other));
    CHECK(exchange(oldObject, false).pdispVal == newObject.pdispVal);
    CHECK(exchange(Dispatch(nullptr), false).pdispVal == newObject.pdispVal);
    CHECK(exchange(Unknown(nullptr), false).punkVal == newObject.punkVal);
    CHECK(ReferencesTo(*oldObject.punkVal) == 1);
    CHECK(ReferencesTo(*newObject.punkVal) == 2);
}

TEST_CASE_FIXTURE(ListeningMovie, "a handler may take away whatever the event came through") {
    const Listener next;
    std::function<void()> takeAway;
    SUBCASE("the wrapper") {
        takeAway = [&] { probe = {}; };
    }
    SUBCASE("the wrapper and the session") {
        takeAway = [&] {
            library.DropSharedScript();
            probe = {};
        };
    }
    SUBCASE("the connection") {
        takeAway = [&] { probe.set("EventsHandler", Value()); };
    }
    SUBCASE("the handler") {
        takeAway = [&] { probe.set("EventsHandler", next.object); };
    }

    // Nothing but the wrapper refers to this handler.
    probe.set("EventsHandler", ScriptObject());
    probe.get("EventsHandler").on("Change", [&](std::span<const Value> args) {
        takeAway();
        args[1].set("Text", "farewell");
        return Value();
    });
    const Variant source = toCom(probe);
    Variant text = Bstr(L"");
    Variant reference = RefTo(text);
    DISPPARAMS parameters{&reference, nullptr, 1, 0};
    // Without a reference of the source's own, as a careless source calls.
    CHECK(server.sink->Invoke(ChangeEvent, IID_NULL, 0, DISPATCH_METHOD, &parameters, nullptr,
                              nullptr, nullptr) == S_OK);
    CHECK(Describe(text) == "BSTR farewell");
}

TEST_CASE_FIXTURE(ListeningMovie, "a handler may use the object, and so meet its events again") {
    listener.on("Change", [&](const Value& arguments) {
        if (arguments.get("Text") == "outer")
            arguments.set("Cancel", probe.call("FireChange", "inner") == 0);
    });
    CHECK(probe.call("FireChange", "outer") == 1);
    CHECK(listener.takeEvents().count() == 2);
}

TEST_CASE_FIXTURE(ListeningMovie, "a host that runs out of memory spoils no argument of an event") {
    Variant first = Bstr(L"first");
    Variant second = Array({Bstr(L"second")});
    sweepAllocations(
        [&] {
            fire(ChangeEvent, {RefTo(first), Typed(VT_BYREF | VT_VARIANT, &second)});
            return Value();
        },
        [&](const Outcome&) {
            CHECK(Describe(Array({first, second})) == "[BSTR first, [BSTR second]]");
        });
}

TEST_CASE_FIXTURE(ListeningMovie, "a handler that fires its own event for ever is cut short") {
    int depth = 0;
    listener.on("Change", [&](const Value&) {
        ++depth;
        probe.call("FireChange", "again");
    });
    for (int round = 0; round < 2; ++round) {
        probe.call("FireChange", "first");
        CHECK(std::exchange(depth, 0) > 50);
        CHECK(FailureOf(probe) == NoFailure);
    }
}
