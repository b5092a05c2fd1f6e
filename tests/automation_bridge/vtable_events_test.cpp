// Events that a source fires through its own interface's vtable, in this process and from another.

#include <algorithm>
#include <array>
#include <cstdint>
#include <cwctype>
#include <functional>
#include <optional>
#include <set>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "tests/automation_bridge/described_events.h"
#include "tests/automation_bridge/fixture/vtable_call.h"
#include "tests/automation_bridge/listener.h"
#include "tests/automation_bridge/server_process.h"

namespace {

const char* const VtableSources[] = {"IDualEvents", "ICustomEvents"};
// The first method of both, after the seven of IDispatch.
constexpr UINT FirstSlot = 7;
// Each has a method whose result does not come back in eax alone.
const char* const UnservedSources[] = {"IMeasuredEvents", "IAnsweringEvents"};
enum Firing { ThroughInvoke, ThroughVtable };

// The methods of IUnusualEvents, in the slots after the seven of IDispatch.
enum UnusualSlot : UINT {
    UncarriedSlot = 7,
    AnsweredSlot,
    CountedSlot,
    AliasedSlot,
    UnansweredSlot,
    SmallSlot,
    FilledSlot,
    UnfilledSlot,
    PlacedSlot,
    ShortValueSlot,
    ByteValueSlot,
    BoolValueSlot,
    FloatValueSlot,
    DateValueSlot,
    DoubleValueSlot,
    DecimalValueSlot,
    UndeliveredSlot,
};
constexpr DISPID PlacedEvent = 9;
// Follows each shape of value, and shows where the value ends.
constexpr LONG After = 7;

// Connects the source of that name of `probe` to a listener, fires Report both ways, and gives what
// the listener heard each time. Its handler answers into the three by-reference arguments.
std::array<Value, 2> HeardBothWays(const Value& probe, const Value& object, const char* source) {
    probe.call("OfferOnly", source);
    const Listener listener;
    listener.on("Report", [](const Value& arguments) {
        arguments.set("Object", arguments.get("Object").get("Number"));
        arguments.set("Count", arguments.get("Count").integer() + 10);
        arguments.set("Note", arguments.get("Note").text() + "d");
        arguments.set("Any", List(1, "two"));
    });
    probe.set("EventsHandler", listener.object);
    CHECK(FailureOf(probe) == NoFailure);

    std::array<Value, 2> heard;
    for (const Firing firing : {ThroughInvoke, ThroughVtable}) {
        CAPTURE(firing);
        const Value count = Variable(1), note = Variable("note"), any = Variable("any");
        CHECK(probe.call("FireReport", firing == ThroughVtable, object, count, note, any) == 0);
        CHECK(FailureOf(probe) == NoFailure);
        CHECK(List(count.get("Value"), note.get("Value"), any.get("Value")) ==
              List(11, "noted", List(1, "two")));
        heard[firing] = listener.takeEvents();
    }
    probe.set("EventsHandler", Value());
    return heard;
}

const Value Reported = List(Heard("Report", {{"Number", 7},
                                             {"Ratio", 2.5},
                                             {"Text", "report"},
                                             {"Object", 42},
                                             {"Extra", "extra"},
                                             {"Count", 11},
                                             {"Note", "noted"},
                                             {"Any", List(1, "two")}}));

// Calls Report, the second method of ICustomEvents, through the vtable of `events`, with an empty
// text, no object and empty variants, as ReportedPlainly hears it.
VtableCall FireReport(void* events) {
    constexpr UINT ReportSlot = FirstSlot + 1;
    long count = 3;
    BSTR note = nullptr;
    VARIANT extra, any;
    VariantInit(&extra);
    VariantInit(&any);
    const VtableCall call = CallThroughVtable(events, ReportSlot,
                                              StackArguments()
                                                  .Push(7L)
                                                  .Push(0.5)
                                                  .Push(static_cast<BSTR>(nullptr))
                                                  .Push(static_cast<IDispatch*>(nullptr))
                                                  .Push(extra)
                                                  .Push(&count)
                                                  .Push(&note)
                                                  .Push(&any));
    SysFreeString(note);
    VariantClear(&any);
    return call;
}
const Value ReportedPlainly = Heard("Report", {{"Number", 7},
                                               {"Ratio", 0.5},
                                               {"Text", ""},
                                               {"Object", Symbol("Nothing")},
                                               {"Extra", Value()},
                                               {"Count", 3},
                                               {"Note", ""},
                                               {"Any", Value()}});

// Has the point of `here` hand the sink on to `elsewhere`, through a proxy from the other
// apartment, whose calls then come through the stub registered for the interface.
void HandOn(DescribedSource& here, DescribedSource& elsewhere, OtherApartment& apartment,
            const IID& events) {
    InterfacePtr<IConnectionPointContainer> container;
    REQUIRE(apartment.proxyTo(elsewhere)->QueryInterface(IID_IConnectionPointContainer,
                                                         container.ReceiveUntyped()) == S_OK);
    InterfacePtr<IConnectionPoint> point;
    REQUIRE(container->FindConnectionPoint(events, point.Receive()) == S_OK);
    here.HandOn(std::move(point));
}

struct RemoteMovie : ServerProcess, Movie {
    const Value probe = create(classId);
};

// The first slot after IDispatch's, as an offset in the vtable.
constexpr UINT FirstOffset = FirstSlot * sizeof(void*);
// The first slot after IUnknown's.
constexpr UINT UnknownOffset = 3 * sizeof(void*);

}  // namespace

TEST_CASE_FIXTURE(Movie, "a source that fires through its vtable is heard as through Invoke") {
    const Value object = create();
    object.set("Number", 42);
    for (const char* source : VtableSources) {
        CAPTURE(source);
        const auto [throughInvoke, throughVtable] = HeardBothWays(create(), object, source);
        CHECK(throughInvoke == Reported);
        CHECK(throughVtable == Reported);
    }
}

TEST_CASE_FIXTURE(RemoteMovie, "a source in another process may fire through its vtable") {
    const Value object = create(classId);
    object.set("Number", 42);
    for (const char* source : VtableSources) {
        CAPTURE(source);
        const auto [throughInvoke, throughVtable] = HeardBothWays(probe, object, source);
        CHECK(throughInvoke == Reported);
        CHECK(throughVtable == Reported);
    }
}

TEST_CASE_FIXTURE(
    Movie, "what Invoke cannot be given refuses the call, and no call unbalances the stack") {
    const Value probe = create();
    probe.call("OfferOnly", "IUnusualEvents");
    const Listener listener;
    // A date arrives as a Date wrapper, whose Value is the DATE.
    listener.on("DateValue", [](const Value& arguments) {
        arguments.set("Value", arguments.get("Value").get("Value"));
    });
    probe.set("EventsHandler", listener.object);
    InterfacePtr<IDispatch> events;
    REQUIRE(server.sink->QueryInterface(IID_IUnusualEvents, events.ReceiveUntyped()) == S_OK);

    struct Case {
        UINT slot;
        StackArguments arguments;
        HRESULT result;
        Value heard;
    };
    wchar_t name[] = L"name";
    const Variant any = Long(1);
    Variant answer;
    LONG count = 5;
    const Variant row = Array({Long(1), Bstr(L"a")});
    DECIMAL decimal{};
    REQUIRE(VarDecFromR8(-0.125, &decimal) == S_OK);
    const auto shaped = [](Name event, Value value) {
        return List(Heard(event, {{"Value", std::move(value)}, {"After", After}}));
    };
    // The locale and the result are no arguments of Invoke, and a result that is no VARIANT
    // has no room for the one that Invoke gives.
    const Case cases[] = {
        {UncarriedSlot, StackArguments().Push(2.5).Push<LPWSTR>(name).Push<VARIANT>(any), E_NOTIMPL,
         List()},
        {AnsweredSlot,
         StackArguments()
             .Push(shadeGrey)
             .Push<ITally*>(nullptr)
             .Push(LOCALE_USER_DEFAULT)
             .Push(&answer),
         S_OK, List(Heard("Answered", {{"Colour", 7}, {"Tally", Symbol("Nothing")}}))},
        {CountedSlot, StackArguments().Push(&count), S_OK, List(Heard("Counted"))},
        {AliasedSlot, StackArguments().Push(2.5).Push(row.parray), S_OK,
         List(Heard("Aliased", {{"Value", 2.5}, {"Values", List(1, "a")}}))},
        {UnansweredSlot, StackArguments().Push(3), S_OK,
         List(Heard("Unanswered", {{"Detail", 3}}))},
        {SmallSlot, StackArguments().Push(4), S_OK, List(Heard("Small", {{"Detail", 4}}))},
        {ShortValueSlot, StackArguments().Push<SHORT>(-300).Push(After), S_OK,
         shaped("ShortValue", -300)},
        {ByteValueSlot, StackArguments().Push<BYTE>(200).Push(After), S_OK,
         shaped("ByteValue", 200)},
        {BoolValueSlot, StackArguments().Push(VARIANT_TRUE).Push(After), S_OK,
         shaped("BoolValue", 1)},
        {FloatValueSlot, StackArguments().Push(1.5f).Push(After), S_OK, shaped("FloatValue", 1.5)},
        {DateValueSlot, StackArguments().Push<DATE>(25570.5).Push(After), S_OK,
         shaped("DateValue", 25570.5)},
        {DoubleValueSlot, StackArguments().Push(-0.25).Push(After), S_OK,
         shaped("DoubleValue", -0.25)},
        {DecimalValueSlot, StackArguments().Push(decimal).Push(After), S_OK,
         shaped("DecimalValue", -0.125)},
        // A result that is no HRESULT is a value, and no refusal may read as one.
        {UndeliveredSlot, StackArguments().Push<LPWSTR>(name), VARIANT_FALSE, List()},
    };
    for (const Case& row : cases) {
        CAPTURE(row.slot);
        const VtableCall call = CallThroughVtable(events.Get(), row.slot, row.arguments);
        CHECK(call.result == row.result);
        CHECK(call.drift == 0);
        CHECK(call.registersKept);
        CHECK(listener.takeEvents() == row.heard);
    }
    CHECK(Describe(answer) == "ERROR 0");
    CHECK(count == 0);
}

TEST_CASE_FIXTURE(Movie, "a source with a method whose result is not in eax alone is refused") {
    for (const char* source : UnservedSources) {
        CAPTURE(source);
        const Value probe = create();
        probe.call("OfferOnly", source);
        const Listener listener;
        probe.set("EventsHandler", listener.object);
        CHECK(FailureOf(probe) == NoFailure);
        CHECK(takeOperations().find(std::string("Advise ") + source) != std::string::npos);
        CHECK(server.sink == nullptr);
    }
}

TEST_CASE_FIXTURE(Movie, "storage for what an event gives back is cleared before anyone reads it") {
    const Value probe = create();
    probe.call("OfferOnly", "IUnusualEvents");
    const Listener listener;
    probe.set("EventsHandler", listener.object);
    InterfacePtr<IDispatch> events;
    REQUIRE(server.sink->QueryInterface(IID_IUnusualEvents, events.ReceiveUntyped()) == S_OK);

    // What a caller may leave in storage that it means the event to fill. Read, it would show, and
    // read or freed as a string or an object, it would crash.
    constexpr LONG Leftover = 0x5A5A5A5A;
    LONG number = Leftover;
    BSTR text = reinterpret_cast<BSTR>(Leftover);
    Variant any = Long(Leftover);
    IDispatch* object = reinterpret_cast<IDispatch*>(Leftover);
    const VtableCall filled =
        CallThroughVtable(events.Get(), FilledSlot,
                          StackArguments().Push(&number).Push(&text).Push(&any).Push(&object));
    const Variant textGiven = Typed(VT_BSTR, text);
    CHECK(filled.result == S_OK);
    CHECK(filled.drift == 0);
    CHECK(filled.registersKept);
    CHECK(listener.takeEvents() ==
          List(Heard(
              "Filled",
              {{"Number", 0}, {"Text", ""}, {"Any", Value()}, {"Object", Symbol("Nothing")}})));
    CHECK(number == 0);
    CHECK(Describe(textGiven) == "BSTR ");
    CHECK(Describe(any) == "EMPTY");
    CHECK(object == nullptr);

    // Refused, the event still leaves nothing undefined.
    wchar_t name[] = L"name";
    text = reinterpret_cast<BSTR>(Leftover);
    Variant answer = Long(Leftover);
    const VtableCall unfilled = CallThroughVtable(
        events.Get(), UnfilledSlot, StackArguments().Push<LPWSTR>(name).Push(&text).Push(&answer));
    CHECK(unfilled.result == E_NOTIMPL);
    CHECK(unfilled.drift == 0);
    CHECK(unfilled.registersKept);
    CHECK(listener.takeEvents() == List());
    CHECK(text == nullptr);
    CHECK(Describe(answer) == "EMPTY");
}

TEST_CASE_FIXTURE(Movie, "a source connected again and again is given one vtable") {
    constexpr int Attachments = 50;
    for (const char* source : VtableSources) {
        CAPTURE(source);
        const Value probe = create();
        probe.call("OfferOnly", source);
        const Listener listener;
        std::set<IDispatch*> given;
        for (int i = 0; i < Attachments; ++i) {
            probe.set("EventsHandler", listener.object);
            given.insert(server.sink);
            probe.set("EventsHandler", Value());
        }
        CHECK(FailureOf(probe) == NoFailure);
        CHECK(given.size() == 1);
        CHECK_FALSE(given.contains(nullptr));
    }
}

TEST_CASE_FIXTURE(Movie, "a record arrives through the vtable as through Invoke") {
    const Value probe = create();
    probe.call("OfferOnly", "IUnusualEvents");
    const Listener listener;
    listener.on("Placed", [](const Value& arguments) { arguments.set("There", 9); });
    probe.set("EventsHandler", listener.object);
    InterfacePtr<IDispatch> events;
    REQUIRE(server.sink->QueryInterface(IID_IUnusualEvents, events.ReceiveUntyped()) == S_OK);
    constexpr GUID SpotId = {
        0x7A3B0003, 0x5C1D, 0x4E6F, {0x8A, 0x90, 0xB1, 0xC2, 0xD3, 0xE4, 0xF5, 0x06}};
    InterfacePtr<ITypeInfo> spotType;
    REQUIRE(server.typeLibrary->GetTypeInfoOfGuid(SpotId, spotType.Receive()) == S_OK);
    InterfacePtr<IRecordInfo> spotRecord;
    REQUIRE(GetRecordInfoFromTypeInfo(spotType.Get(), spotRecord.Receive()) == S_OK);

    Spot where{1, 2};
    Spot there{3, 4};
    const VtableCall call = CallThroughVtable(events.Get(), PlacedSlot,
                                              StackArguments().Push(where).Push(&there).Push(5));
    CHECK(call.result == S_OK);
    CHECK(call.drift == 0);
    CHECK(call.registersKept);
    const Value throughVtable = listener.takeEvents();

    VARIANT arguments[3] = {};
    arguments[0].vt = VT_I4;
    arguments[0].lVal = 5;
    arguments[1].vt = VT_BYREF | VT_RECORD;
    arguments[1].pvRecord = &there;
    arguments[1].pRecInfo = spotRecord.Get();
    arguments[2].vt = VT_RECORD;
    arguments[2].pvRecord = &where;
    arguments[2].pRecInfo = spotRecord.Get();
    DISPPARAMS parameters{arguments, nullptr, std::size(arguments), 0};
    CHECK(events->Invoke(PlacedEvent, IID_NULL, LOCALE_USER_DEFAULT, DISPATCH_METHOD, &parameters,
                         nullptr, nullptr, nullptr) == S_OK);
    const Value throughInvoke = listener.takeEvents();

    CHECK(throughVtable == throughInvoke);
    CHECK(throughVtable == List(Heard("Placed", {{"Where", Value()}, {"There", 9}, {"After", 5}})));
    CHECK(there.X == 3);
    CHECK(there.Y == 4);
}

TEST_CASE_FIXTURE(Movie, "a vtable that a source keeps after the handler has gone answers alone") {
    for (const char* source : VtableSources) {
        CAPTURE(source);
        const Listener listener;
        const auto fire = [&](const InterfacePtr<IDispatch>& events) {
            const VtableCall call =
                CallThroughVtable(events.Get(), FirstSlot, StackArguments().Push(1));
            CHECK(call.result == S_OK);
            CHECK(call.drift == 0);
            CHECK(call.registersKept);
        };
        InterfacePtr<IDispatch> kept;
        {
            const Value probe = create();
            probe.call("OfferOnly", source);
            probe.set("EventsHandler", listener.object);
            REQUIRE(server.sink);
            kept = InterfacePtr<IDispatch>(server.sink);
            probe.set("EventsHandler", Value());
            fire(kept);
        }
        // And after the wrapper, too.
        fire(kept);
        checkLeavesNothing([&] { fire(kept); });
        CHECK(listener.takeEvents() == List());
    }
}

TEST_CASE_FIXTURE(DescribedMovie, "a saved description that does not add up is refused") {
    struct Case {
        std::string what;
        std::vector<DescribedMethod> methods;
        HRESULT answer;
    };
    // As CreateTypeLib2 saves them, where it keeps what it is told.
    const Case cases[] = {
        {"well-formed", {{L"Single", 1, FirstOffset, 1}, {L"Double", 2, FirstOffset + 4, 2}}, S_OK},
        {"at AddRef", {{L"Boom", 1, 4}}, E_NOINTERFACE},
        {"at Release", {{L"Boom", 1, 8}}, E_NOINTERFACE},
        {"at Invoke", {{L"Boom", 1, 24}}, E_NOINTERFACE},
        {"two at one slot",
         {{L"Small", 1, FirstOffset, 1}, {L"Large", 2, FirstOffset, 3}},
         E_NOINTERFACE},
        {"of a type that stands for itself",
         {{L"Endless", 1, FirstOffset, 1, DescribedMethod::First::Endless}},
         E_NOINTERFACE},
        {"of a record of no bytes",
         {{L"Empty", 1, FirstOffset, 2, DescribedMethod::First::EmptyRecord}},
         E_NOINTERFACE},
    };
    int saved = 0;
    for (const Case& row : cases) {
        CAPTURE(row.what);
        const InterfacePtr source = connect(
            EventsInterface(path("described" + std::to_string(++saved) + ".tlb"), row.methods));
        CHECK(source->answered == row.answer);
        if (row.answer == S_OK && source->events) {
            const VtableCall call = CallThroughVtable(source->events.Get(), FirstSlot + 1,
                                                      StackArguments().Push(5).Push(6));
            CHECK(call.result == S_OK);
            CHECK(call.drift == 0);
        }
        CHECK(listener.takeEvents() ==
              (row.answer == S_OK ? List(Heard("Double", {{"A", 5}, {"B", 6}})) : List()));
    }
}

TEST_CASE_FIXTURE(DescribedMovie,
                  "a description that lies about a slot or its bases is refused at once") {
    const InterfacePtr<ITypeInfo> saved =
        SavedEventsInterface(path("described.tlb"), {{L"Single", 1, FirstOffset, 1}});
    InterfacePtr<ITypeLib> stdole;
    REQUIRE(LoadRegTypeLib(IID_StdOle, 2, 0, LOCALE_NEUTRAL, stdole.Receive()) == S_OK);
    InterfacePtr<ITypeInfo> unknown;
    REQUIRE(stdole->GetTypeInfoOfGuid(IID_IUnknown, unknown.Receive()) == S_OK);
    const auto forwarding = [&] {
        InterfacePtr<ForwardingType> type;
        *type.Receive() = new ForwardingType(saved);
        lies.push_back(type);
        return type;
    };
    struct Case {
        std::string what;
        std::function<InterfacePtr<ForwardingType>()> lie;
        HRESULT answer;
    };
    const Case cases[] = {
        {"no lie", forwarding, S_OK},
        {"not a whole slot",
         [&] {
             const InterfacePtr type = forwarding();
             type->LieAboutOffset(0, FirstOffset + 2);
             return type;
         },
         E_NOINTERFACE},
        // Of IUnknown alone, whose slots the sink fills with those of IDispatch.
        {"after IUnknown's",
         [&] {
             const InterfacePtr type = forwarding();
             type->LieAboutBase(*unknown);
             type->LieAboutOffset(0, UnknownOffset);
             return type;
         },
         S_OK},
        {"a slot left between IUnknown's and its own",
         [&] {
             const InterfacePtr type = forwarding();
             type->LieAboutBase(*unknown);
             type->LieAboutOffset(0, UnknownOffset + sizeof(void*));
             return type;
         },
         E_NOINTERFACE},
        {"its own base",
         [&] {
             const InterfacePtr type = forwarding();
             type->LieAboutBase(*type);
             return type;
         },
         E_NOINTERFACE},
        {"a base of its base",
         [&] {
             const InterfacePtr type = forwarding();
             const InterfacePtr base = forwarding();
             type->LieAboutBase(*base);
             base->LieAboutBase(*type);
             return type;
         },
         E_NOINTERFACE},
    };
    for (const Case& row : cases) {
        CAPTURE(row.what);
        const InterfacePtr<ForwardingType> type = row.lie();
        const InterfacePtr source = connect(InterfacePtr<ITypeInfo>(type.Get()));
        CHECK(source->answered == row.answer);
        // Every walk over the bases gives up soon.
        for (const InterfacePtr<ForwardingType>& lie : lies)
            CHECK(lie->baseLookups < 200);
    }
}

TEST_CASE_FIXTURE(DescribedMovie, "a description whose arguments a call cannot drop is refused") {
    // A record by value, then a long: the record takes what its lying description says.
    const InterfacePtr<ITypeInfo> saved =
        SavedEventsInterface(path("described.tlb"),
                             {{L"Record", 1, FirstOffset, 2, DescribedMethod::First::EmptyRecord}});
    FUNCDESC* function = nullptr;
    REQUIRE(saved->GetFuncDesc(0, &function) == S_OK);
    InterfacePtr<ITypeInfo> record;
    const HREFTYPE recordType = function->lprgelemdescParam[0].tdesc.hreftype;
    saved->ReleaseFuncDesc(function);
    REQUIRE(saved->GetRefTypeInfo(recordType, record.Receive()) == S_OK);

    struct Case {
        UINT recordBytes;
        HRESULT answer;
    };
    // A stdcall method drops `this` and its arguments with one return of at most 65,535 bytes;
    // beyond that, the bytes of a description also pass the 32 bits in which they are counted.
    const Case cases[] = {
        {8, S_OK},
        {65'524, S_OK},
        {65'528, E_NOINTERFACE},
        {0xFFFF'FFFC, E_NOINTERFACE},
    };
    for (const Case& row : cases) {
        CAPTURE(row.recordBytes);
        InterfacePtr<ForwardingType> lyingRecord;
        *lyingRecord.Receive() = new ForwardingType(record);
        lyingRecord->LieAboutSize(row.recordBytes);
        InterfacePtr<ForwardingType> type;
        *type.Receive() = new ForwardingType(saved);
        type->LieAboutReferences(*lyingRecord);
        lies.push_back(lyingRecord);
        lies.push_back(type);
        const InterfacePtr source = connect(InterfacePtr<ITypeInfo>(type.Get()));
        CHECK(source->answered == row.answer);
    }
}

TEST_CASE_FIXTURE(DescribedMovie,
                  "a handler may disconnect and drop the wrapper that its vtable serves") {
    const InterfacePtr source =
        connect(SavedEventsInterface(path("described.tlb"), {{L"Small", 1, FirstOffset, 1}}));
    REQUIRE(source->events);
    listener.on("Small", [&](const Value&) {
        described.set("EventsHandler", Value());
        described = {};
    });
    // Without a reference of the source's own, as a careless source calls.
    IUnknown* const events = source->events.Get();
    const VtableCall call = CallThroughVtable(events, FirstSlot, StackArguments().Push(5));
    CHECK(call.result == S_OK);
    CHECK(call.drift == 0);
    CHECK(call.registersKept);
    CHECK_FALSE(source->events);
    CHECK(listener.takeEvents() == List(Heard("Small", {{"A", 5}})));
}

TEST_CASE_FIXTURE(DescribedMovie,
                  "a source in another apartment is served as the registered library says") {
    // The bridge's session puts this thread in an apartment of its own before the first proxy.
    const Value session = create();
    InterfacePtr<ITypeInfo> registered;
    REQUIRE(server.typeLibrary->GetTypeInfoOfGuid(IID_ICustomEvents, registered.Receive()) == S_OK);
    struct Case {
        std::string what;
        VARTYPE detail;
        HRESULT answer;
        // Of the source's library, where it is not the registered one's.
        std::optional<WORD> minorVersion;
    };
    // Registered, the library is of version 1.2.
    constexpr WORD NewerMinor = 9;
    // What the source calls Single's Detail, which the registered library calls a long.
    const Case cases[] = {
        {"as registered", VT_I4, S_OK, {}},
        {"of the same size", VT_R4, S_OK, {}},
        {"of another size", VT_R8, E_NOINTERFACE, {}},
        {"as registered, in a newer minor version", VT_I4, S_OK, NewerMinor},
        {"of another size, in a newer minor version", VT_R8, E_NOINTERFACE, NewerMinor},
    };
    for (const Case& row : cases) {
        CAPTURE(row.what);
        InterfacePtr<ForwardingType> type;
        *type.Receive() = new ForwardingType(registered);
        type->LieAboutParameter(0, row.detail);
        if (row.minorVersion)
            type->LieAboutLibraryVersion(*row.minorVersion);
        InterfacePtr<DescribedSource> source;
        *source.Receive() = new DescribedSource(InterfacePtr<ITypeInfo>(type.Get()));
        OtherApartment apartment;
        described = fromCom(Dispatch(apartment.proxyTo(*source).Get()));
        listen();
        CHECK(source->answered == row.answer);
        if (row.answer == S_OK && source->events) {
            VtableCall call{};
            apartment.run([&] {
                call = CallThroughVtable(source->events.Get(), FirstSlot, StackArguments().Push(5));
            });
            CHECK(call.result == S_OK);
            CHECK(call.drift == 0);
        }
        CHECK(listener.takeEvents() ==
              (row.answer == S_OK ? List(Heard("Single", {{"Detail", 5}})) : List()));
        described = {};
    }
}

namespace {

enum class Served { ThroughInvoke, ThroughVtable, Refused };

// The interface of the described sources below: Single(A) at the first slot after IDispatch's.
const std::vector<DescribedMethod> SingleMethod = {{L"Single", 1, FirstOffset, 1}};
constexpr DISPID SingleEvent = 1;

// Fires Single(5) at what the sink gave the source, as a source of that kind calls, and checks that
// it is heard, with the stack as the source left it.
void CheckServed(const DescribedSource& source, Served served, const Listener& listener) {
    const Value heard = List(Heard("Single", {{"A", 5}}));
    if (served == Served::Refused) {
        CHECK(source.answered == E_NOINTERFACE);
        return;
    }
    REQUIRE(source.events);
    InterfacePtr<IDispatch> sink;
    REQUIRE(source.events->QueryInterface(IID_IDispatch, sink.ReceiveUntyped()) == S_OK);
    if (served == Served::ThroughInvoke) {
        // The sink itself, which no source may call through a vtable of its interface.
        CHECK(sink.Get() == source.events.Get());
        Variant argument = Long(5);
        DISPPARAMS parameters{&argument, nullptr, 1, 0};
        CHECK(sink->Invoke(SingleEvent, IID_NULL, 0, DISPATCH_METHOD, &parameters, nullptr, nullptr,
                           nullptr) == S_OK);
    } else {
        CHECK(sink.Get() != source.events.Get());
        const VtableCall call =
            CallThroughVtable(source.events.Get(), FirstSlot, StackArguments().Push(5));
        CHECK(call.result == S_OK);
        CHECK(call.drift == 0);
        CHECK(call.registersKept);
    }
    CHECK(listener.takeEvents() == heard);
}

}  // namespace

TEST_CASE_FIXTURE(DescribedMovie, "a source is served as one read of its description says") {
    const InterfacePtr<ITypeInfo> saved = SavedEventsInterface(path("described.tlb"), SingleMethod);
    struct Case {
        std::string what;
        std::function<void(ForwardingType&)> lie;
        // Served through the vtable when a connection is made at all.
        std::optional<Served> served;
    };
    // Each source is wrapped first, and lies from its connect on.
    const auto connectLying = [&](const std::function<void(ForwardingType&)>& lie) {
        InterfacePtr<ForwardingType> type;
        *type.Receive() = new ForwardingType(saved);
        lies.push_back(type);
        const InterfacePtr source = wrap(InterfacePtr<ITypeInfo>(type.Get()));
        type->typeAttrReads = 0;
        type->funcDescReads = 0;
        lie(*type);
        listen();
        return std::pair(source, type);
    };
    const InterfacePtr<ForwardingType> sound = connectLying([](ForwardingType&) {}).second;
    const int reads = sound->typeAttrReads;
    const int memberReads = sound->funcDescReads;
    described.set("EventsHandler", Value());
    REQUIRE(reads > 0);
    REQUIRE(memberReads > 0);

    std::vector<Case> cases = {
        {"a pure dispatch interface",
         [](ForwardingType& type) { type.LieAboutKind(TKIND_DISPATCH, TYPEFLAG_FDISPATCHABLE); },
         Served::ThroughInvoke},
        // Whose vtable a source may call, and which has no other side to build one from.
        {"a dual without its interface",
         [](ForwardingType& type) {
             type.LieAboutKind(TKIND_DISPATCH, TYPEFLAG_FDUAL | TYPEFLAG_FDISPATCHABLE);
         },
         Served::Refused},
    };
    for (int read = 1; read <= reads; ++read) {
        cases.push_back(
            {"an interface, then a pure dispatch interface after read " + std::to_string(read),
             [read](ForwardingType& type) {
                 type.LieAboutKind(TKIND_DISPATCH, TYPEFLAG_FDISPATCHABLE, read);
             },
             Served::ThroughVtable});
        cases.push_back({"an interface whose read " + std::to_string(read) + " fails",
                         [read](ForwardingType& type) { type.FailTypeAttrRead(read); },
                         {}});
    }
    // The events are those of the members read for the table: none is read again, and one that
    // cannot be read leaves no table.
    for (int read = 1; read <= memberReads; ++read) {
        for (const auto how :
             {ForwardingType::Failing::WithError, ForwardingType::Failing::WithNothing}) {
            cases.push_back(
                {"an interface whose member read " + std::to_string(read) +
                     (how == ForwardingType::Failing::WithError ? " fails" : " gives nothing"),
                 [read, how](ForwardingType& type) { type.FailFuncDescRead(read, how); },
                 {}});
        }
    }
    for (const Case& row : cases) {
        CAPTURE(row.what);
        const auto [source, _] = connectLying(row.lie);
        if (row.served)
            CheckServed(*source, *row.served, listener);
        else if (source->answered == S_OK)
            CheckServed(*source, Served::ThroughVtable, listener);
        CHECK(listener.takeEvents() == List());
        described.set("EventsHandler", Value());
        // A read that failed once leaves nothing behind: the next connect of the wrapper is served.
        if (!row.served) {
            listen();
            CheckServed(*source, Served::ThroughVtable, listener);
            described.set("EventsHandler", Value());
        }
    }
}

TEST_CASE_FIXTURE(DescribedMovie,
                  "a description that changes its calls once connected is refused") {
    const InterfacePtr<ITypeInfo> saved = SavedEventsInterface(path("described.tlb"), SingleMethod);
    const auto pureDispatch = [](ForwardingType& type) {
        type.LieAboutKind(TKIND_DISPATCH, TYPEFLAG_FDISPATCHABLE);
    };
    struct Case {
        std::string what;
        std::function<void(ForwardingType&)> lie;
        // Said before the first connect, which is served so.
        std::function<void(ForwardingType&)> first = [](ForwardingType&) {};
        Served served = Served::ThroughVtable;
    };
    // The table that the source was given first, which it may keep, would call Single as before.
    // A source given the sink itself would call the sink's own counts at Single's slot.
    const Case cases[] = {
        {"another DISPID",
         [](ForwardingType& type) {
             type.LieAboutFunction(0, [](FUNCDESC& function) { function.memid = 99; });
         }},
        {"an argument of other bytes",
         [](ForwardingType& type) { type.LieAboutParameter(0, VT_R8); }},
        {"an argument of another type of the same bytes",
         [](ForwardingType& type) { type.LieAboutParameter(0, VT_R4); }},
        {"a pure dispatch interface", pureDispatch},
        {"an interface, where it was a pure dispatch interface",
         [](ForwardingType& type) { type.StopLyingAboutKind(); }, pureDispatch,
         Served::ThroughInvoke},
    };
    for (const Case& row : cases) {
        CAPTURE(row.what);
        InterfacePtr<ForwardingType> type;
        *type.Receive() = new ForwardingType(saved);
        lies.push_back(type);
        row.first(*type);
        const InterfacePtr source = connect(InterfacePtr<ITypeInfo>(type.Get()));
        CheckServed(*source, row.served, listener);
        described.set("EventsHandler", Value());
        row.lie(*type);
        listen();
        CheckServed(*source, Served::Refused, listener);
        CHECK(listener.takeEvents() == List());
        described.set("EventsHandler", Value());
    }
}

TEST_CASE_FIXTURE(DescribedMovie,
                  "a connection that faults once is recorded, and the next one is made") {
    // Whose parameter is of a type of the library's own, which the connection reads too.
    const InterfacePtr<ITypeInfo> saved = SavedEventsInterface(
        path("described.tlb"), {{L"Single", 1, FirstOffset, 1, DescribedMethod::First::Alias}});
    InterfacePtr<ForwardingType> type;
    *type.Receive() = new ForwardingType(saved);
    // Each wrapper has a sink of its own, which reads the description afresh.
    const auto connectAgain = [&](const DescribedSource& source) {
        listen();
        CheckServed(source, Served::ThroughVtable, listener);
        described = {};
        CHECK_FALSE(source.events);
    };
    connectAgain(*wrap(InterfacePtr<ITypeInfo>(type.Get())));
    // What the session keeps of the description.
    const ULONG references = ReferencesTo(*type);

    // The source's own code faults at each of the reads that a connection makes, and everything
    // that was read before is let go of.
    constexpr int MostReads = 200;
    bool crashed = true;
    for (int read = 1; crashed && read < MostReads; ++read) {
        CAPTURE(read);
        checkLeavesNothing([&] {
            {
                const InterfacePtr source = wrap(InterfacePtr<ITypeInfo>(type.Get()));
                type->CrashAtRead(read);
                described.set("EventsHandler", listener.object);
                crashed = IsCrash(FailureOf(described), "ACCESS_VIOLATION");
                type->CrashAtRead(0);
                connectAgain(*source);
            }
            CHECK(ReferencesTo(*type) == references);
        });
    }
    CHECK_FALSE(crashed);

    // The fault is in the reading of the memory that the source lends, once.
    constexpr std::uintptr_t Unmapped = 16;
    bool lied = false;
    type->LieAboutFunction(0, [&lied](FUNCDESC& function) {
        if (!std::exchange(lied, true))
            function.lprgelemdescParam = reinterpret_cast<ELEMDESC*>(Unmapped);
    });
    const InterfacePtr source = wrap(InterfacePtr<ITypeInfo>(type.Get()));
    described.set("EventsHandler", listener.object);
    CHECK(IsCrash(FailureOf(described), "ACCESS_VIOLATION"));
    REQUIRE(lied);
    connectAgain(*source);
}

namespace {

// A lie of a description of the registered ICustomEvents, which the library says is a vtable
// interface.
void PureDispatch(ForwardingType& type) {
    type.LieAboutKind(TKIND_DISPATCH, TYPEFLAG_FDISPATCHABLE);
}

// Fires Single(5) from the source's apartment through the interface that the sink gave it, and
// checks that it is heard, with the stack as the source left it; or that no interface was given.
void CheckCalledAsStubCalls(const DescribedSource& source, OtherApartment& apartment,
                            const Listener& listener) {
    if (source.answered != S_OK) {
        CHECK(listener.takeEvents() == List());
        return;
    }
    VtableCall call{};
    apartment.run([&] {
        call = CallThroughVtable(source.events.Get(), FirstSlot, StackArguments().Push(5));
    });
    CHECK(call.result == S_OK);
    CHECK(call.drift == 0);
    CHECK(listener.takeEvents() == List(Heard("Single", {{"Detail", 5}})));
}

}  // namespace

TEST_CASE_FIXTURE(DescribedMovie, "a source in another apartment is called as its stub calls") {
    // The bridge's session puts this thread in an apartment of its own before the first proxy.
    const Value session = create();
    InterfacePtr<ITypeInfo> registered;
    REQUIRE(server.typeLibrary->GetTypeInfoOfGuid(IID_ICustomEvents, registered.Receive()) == S_OK);
    // The registered library says that ICustomEvents is a vtable interface, and the stub that
    // serves the source's calls here calls it so, by the IID that the source asks the sink for:
    // whatever the source's own description says, and however it reaches this apartment.
    struct Case {
        std::string what;
        std::function<void(ForwardingType&)> lie;
    };
    const Case cases[] = {
        {"a pure dispatch interface", PureDispatch},
        {"a pure dispatch interface of another GUID",
         [](ForwardingType& type) {
             PureDispatch(type);
             type.LieAboutGuid(DescribedEventsId);
         }},
        {"a pure dispatch interface, given to this apartment as itself and not through a proxy",
         [](ForwardingType& type) {
             PureDispatch(type);
             type.MarshalFreeThreaded();
         }},
        // The table and the events are the registered library's, read once.
        {"an event of another DISPID",
         [](ForwardingType& type) {
             type.LieAboutFunction(0, [](FUNCDESC& function) { function.memid = 99; });
         }},
        {"an event of the DISPID of another",
         [](ForwardingType& type) {
             type.LieAboutFunction(0, [](FUNCDESC& function) { function.memid = 2; });
         }},
    };
    for (const Case& row : cases) {
        CAPTURE(row.what);
        InterfacePtr<ForwardingType> type;
        *type.Receive() = new ForwardingType(registered);
        InterfacePtr<DescribedSource> source;
        *source.Receive() = new DescribedSource(InterfacePtr<ITypeInfo>(type.Get()));
        row.lie(*type);
        OtherApartment apartment;
        described = fromCom(Dispatch(apartment.proxyTo(*source).Get()));
        // Connected again, the wrapper is served as it was.
        for (int connect = 0; connect < 2; ++connect) {
            source->answered = S_FALSE;
            listen();
            CHECK(source->answered == S_OK);
            CheckCalledAsStubCalls(*source, apartment, listener);
            described.set("EventsHandler", Value());
            CHECK(FailureOf(described) == NoFailure);
        }
        described = {};
    }
}

TEST_CASE_FIXTURE(DescribedMovie,
                  "a source whose point is here is served only as its stub would call it too") {
    // The bridge's session puts this thread in an apartment of its own before the first proxy.
    const Value session = create();
    InterfacePtr<ITypeInfo> registered;
    REQUIRE(server.typeLibrary->GetTypeInfoOfGuid(IID_ICustomEvents, registered.Receive()) == S_OK);
    // A point of this apartment may call the sink by the source's own description, or hand it on
    // to a source in another apartment, whose calls then come through the stub registered here for
    // ICustomEvents, by the registered library: both must describe the same calls.
    struct Case {
        std::string what;
        std::function<void(ForwardingType&)> lie;
        HRESULT answer;
    };
    // Registered, the library is of version 1.2.
    constexpr WORD NewerMinor = 9;
    constexpr WORD OlderMinor = 1;
    static constexpr GUID UnregisteredLibrary = "7A3B0F20-5C1D-4E6F-8A90-B1C2D3E4F506"_guid;
    std::vector<Case> cases = {
        {"as registered", [](ForwardingType&) {}, S_OK},
        {"as registered, in a newer minor version",
         [](ForwardingType& type) { type.LieAboutLibraryVersion(NewerMinor); }, S_OK},
        {"as registered, in an older minor version of fewer methods",
         [](ForwardingType& type) {
             type.LieAboutLibraryVersion(OlderMinor);
             type.LieAboutMethodCount(1);
         },
         S_OK},
        {"a pure dispatch interface", PureDispatch, E_NOINTERFACE},
        {"an argument of other bytes",
         [](ForwardingType& type) { type.LieAboutParameter(0, VT_R8); }, E_NOINTERFACE},
        {"an argument of another type of the same bytes",
         [](ForwardingType& type) { type.LieAboutParameter(0, VT_R4); }, E_NOINTERFACE},
        // The stub is the one that the IID's own registration names, whatever library the own
        // description says that it is in.
        {"as registered, in a library that is not registered",
         [](ForwardingType& type) { type.LieAboutLibrary(UnregisteredLibrary); }, S_OK},
        {"a pure dispatch interface, in a library that is not registered",
         [](ForwardingType& type) {
             PureDispatch(type);
             type.LieAboutLibrary(UnregisteredLibrary);
         },
         E_NOINTERFACE},
        {"an argument of other bytes, in a library that is not registered",
         [](ForwardingType& type) {
             type.LieAboutParameter(0, VT_R8);
             type.LieAboutLibrary(UnregisteredLibrary);
         },
         E_NOINTERFACE},
    };
    // Whether the library registered here describes the interface is known only where each read
    // of the lookup goes through: one of the source's library, or of its attributes, that fails
    // once leaves a lie unchecked otherwise. A connect makes fewer reads of each than this. Its
    // first read of the library is the connection's own, whose failure is recorded.
    constexpr int LibraryReads = 8;
    const std::pair<std::string, std::function<void(ForwardingType&)>> lies[] = {
        {"a pure dispatch interface", PureDispatch},
        {"an argument of other bytes",
         [](ForwardingType& type) { type.LieAboutParameter(0, VT_R8); }},
    };
    for (int read = 1; read <= LibraryReads; ++read) {
        for (const auto& [what, lie] : lies) {
            const std::string failing = " whose read " + std::to_string(read) + " of its library";
            if (read > 1)
                cases.push_back({what + failing + " fails",
                                 [lie, read](ForwardingType& type) {
                                     lie(type);
                                     type.FailLibraryRead(read);
                                 },
                                 E_NOINTERFACE});
            cases.push_back({what + failing + "'s attributes fails",
                             [lie, read](ForwardingType& type) {
                                 lie(type);
                                 type.FailLibraryAttributesRead(read);
                             },
                             E_NOINTERFACE});
        }
    }
    for (const Case& row : cases) {
        for (const bool handedOn : {false, true}) {
            CAPTURE(row.what);
            CAPTURE(handedOn);
            OtherApartment apartment;
            InterfacePtr<ForwardingType> type;
            *type.Receive() = new ForwardingType(registered);
            row.lie(*type);
            InterfacePtr<DescribedSource> here, elsewhere;
            *here.Receive() = new DescribedSource(InterfacePtr<ITypeInfo>(type.Get()));
            *elsewhere.Receive() = new DescribedSource(registered);
            if (handedOn)
                HandOn(*here, *elsewhere, apartment, IID_ICustomEvents);
            const DescribedSource& source = handedOn ? *elsewhere : *here;
            described = fromCom(Dispatch(here.Get()));
            listen();
            CHECK(source.answered == row.answer);
            const Value heard = List();
            if (source.answered == S_OK) {
                VtableCall call{};
                const auto fire = [&] {
                    call =
                        CallThroughVtable(source.events.Get(), FirstSlot, StackArguments().Push(5));
                };
                if (handedOn)
                    apartment.run(fire);
                else
                    fire();
                CHECK(call.result == S_OK);
                CHECK(call.drift == 0);
                heard.append(Heard("Single", {{"Detail", 5}}));
            }
            // The stub calls every method that the registered description has, the ones that an
            // older own description lacks among them.
            if (handedOn && source.answered == S_OK) {
                VtableCall call{};
                apartment.run([&] { call = FireReport(source.events.Get()); });
                CHECK(call.result == S_OK);
                CHECK(call.drift == 0);
                heard.append(ReportedPlainly);
            }
            CHECK(listener.takeEvents() == heard);
            described.set("EventsHandler", Value());
            CHECK(FailureOf(described) == NoFailure);
            described = {};
        }
    }
}

namespace {

// Sources of IVersionedEvents, whose versions 1.1 and 1.2 are registered here, the newer last: the
// interface's registration names it, by which its stub calls, though the older is registered too.
struct VersionedMovie : DescribedMovie {
    // Where the source that the sink is given to is: the source itself, here; one to which the
    // point of a source here hands the sink on, in another apartment, built with the newer
    // version; or the source itself, in another apartment.
    enum class Where { Here, HandedOn, Elsewhere };
    static constexpr Where Everywhere[] = {Where::Here, Where::HandedOn, Where::Elsewhere};

    // Sets the listener as the handler of a source of the older version, where asked, and gives
    // the source that the sink is given to.
    const DescribedSource& connect(Where where, OtherApartment& apartment) {
        InterfacePtr<DescribedSource> here, elsewhere;
        *here.Receive() = new DescribedSource(older);
        *elsewhere.Receive() = new DescribedSource(where == Where::HandedOn ? newer : older);
        if (where == Where::HandedOn)
            HandOn(*here, *elsewhere, apartment, VersionedEvents::InterfaceId);
        described =
            fromCom(Dispatch(where == Where::Elsewhere ? apartment.proxyTo(*elsewhere).Get()
                                                       : static_cast<IDispatch*>(here.Get())));
        described.set("EventsHandler", listener.object);
        sources = {here, elsewhere};
        return *(where == Where::Here ? here : elsewhere);
    }
    void disconnect() {
        described.set("EventsHandler", Value());
        CHECK(FailureOf(described) == NoFailure);
        described = {};
        sources = {};
    }

    // The bridge's session puts this thread in an apartment of its own before the first proxy.
    const Value session = create();
    VersionedEvents versions;
    const DescribedMethod single = {L"Single", 1, FirstOffset, 1};
    const DescribedMethod pair = {L"Pair", 2, FirstOffset + 4, 2};
    const InterfacePtr<ITypeInfo> older = versions.Register(path("older.tlb"), 1, {single});
    InterfacePtr<ITypeInfo> newer = versions.Register(path("newer.tlb"), 2, {single, pair});
    std::vector<InterfacePtr<DescribedSource>> sources;
};

}  // namespace

TEST_CASE_FIXTURE(VersionedMovie,
                  "a source of an older minor version is served as the stub of the newer one that "
                  "the interface's registration names calls") {
    // The older version's registration does not count where the interface's names the newer.
    for (const bool isOlderLost : {false, true}) {
        if (isOlderLost)
            versions.LoseFile(1);
        for (const Where where : Everywhere) {
            CAPTURE(isOlderLost);
            CAPTURE(static_cast<int>(where));
            OtherApartment apartment;
            const DescribedSource& source = connect(where, apartment);
            REQUIRE(source.answered == S_OK);
            VtableCall first{}, second{};
            const auto fire = [&] {
                first = CallThroughVtable(source.events.Get(), FirstSlot, StackArguments().Push(5));
                // Only a stub calls a method that the source's own version lacks.
                if (where != Where::Here)
                    second = CallThroughVtable(source.events.Get(), FirstSlot + 1,
                                               StackArguments().Push(20).Push(21));
            };
            if (where == Where::Here)
                fire();
            else
                apartment.run(fire);
            CHECK(first.result == S_OK);
            CHECK(first.drift == 0);
            if (where == Where::Here) {
                CHECK(listener.takeEvents() == List(Heard("Single", {{"A", 5}})));
            } else {
                CHECK(second.result == S_OK);
                CHECK(second.drift == 0);
                CHECK(listener.takeEvents() ==
                      List(Heard("Single", {{"A", 5}}), Heard("Pair", {{"A", 20}, {"B", 21}})));
            }
            disconnect();
        }
    }
}

TEST_CASE_FIXTURE(VersionedMovie,
                  "a source whose interface's registration cannot be read for sure is refused") {
    // A marshaler may read such a registration all the same, and call by the newer version; or
    // take the text itself as the name of the version's key, which may be another version's.
    struct Row {
        std::string what;
        std::function<void(VersionedEvents&)> change;
        HRESULT answer;
    };
    const std::string scratch = path();
    const std::wstring folder(scratch.begin(), scratch.end());
    const DescribedMethod third = {L"Third", 3, FirstOffset + 8, 1};
    std::wstring lowerCase = VersionedEvents::LibraryText();
    std::ranges::transform(lowerCase, lowerCase.begin(), towlower);
    const Row rows[] = {
        {"a version of another type",
         [](VersionedEvents& v) { v.SetRegistration(L"Version", REG_EXPAND_SZ, L"1.2"); },
         E_NOINTERFACE},
        {"a library of another type",
         [](VersionedEvents& v) {
             v.SetRegistration(nullptr, REG_EXPAND_SZ, VersionedEvents::LibraryText());
         },
         E_NOINTERFACE},
        {"a version followed by a space",
         [](VersionedEvents& v) { v.SetRegistration(L"Version", REG_SZ, L"1.2 "); }, E_NOINTERFACE},
        {"a version after a space",
         [](VersionedEvents& v) { v.SetRegistration(L"Version", REG_SZ, L" 1.2"); }, E_NOINTERFACE},
        {"a version of leading zeros",
         [](VersionedEvents& v) { v.SetRegistration(L"Version", REG_SZ, L"01.02"); },
         E_NOINTERFACE},
        {"a library by a name of its GUID's", [](VersionedEvents& v) { v.NameByProgId(); },
         E_NOINTERFACE},
        // The marshaler takes the file itself, whatever library it holds.
        {"a file of another version",
         [&](VersionedEvents& v) {
             const std::wstring file = folder + L"major2.tlb";
             VersionedEvents::Save(file, 2, 0, {single, pair, third});
             v.SetFile(2, file);
         },
         E_NOINTERFACE},
        // The marshaler reads the file's name in the ANSI code page, and opens another.
        {"a file whose name the ANSI code page does not hold",
         [&](VersionedEvents& v) {
             const std::wstring file = folder + L"wide\uFF12.tlb";
             VersionedEvents::Save(file, 1, 2, {single, pair});
             v.SetFile(2, file);
         },
         E_NOINTERFACE},
        // Keys are found whatever the case of their names.
        {"a library in lower case",
         [&](VersionedEvents& v) { v.SetRegistration(nullptr, REG_SZ, lowerCase); }, S_OK},
    };
    int registered = 0;
    for (const Row& row : rows) {
        row.change(versions);
        for (const Where where : Everywhere) {
            CAPTURE(row.what);
            CAPTURE(static_cast<int>(where));
            OtherApartment apartment;
            CHECK(connect(where, apartment).answered == row.answer);
            disconnect();
        }
        // The newer is registered again, as it was.
        newer = versions.Register(path("newer" + std::to_string(++registered) + ".tlb"), 2,
                                  {single, pair});
    }
}

TEST_CASE_FIXTURE(VersionedMovie,
                  "a method that only the registered version has, of an ID of the source's own, "
                  "is refused") {
    // Its events would be heard as Single, and Single's as Clash.
    newer = versions.Register(path("clashing.tlb"), 2, {single, {L"Clash", 1, FirstOffset + 4, 2}});
    for (const Where where : {Where::Here, Where::HandedOn}) {
        CAPTURE(static_cast<int>(where));
        OtherApartment apartment;
        CHECK(connect(where, apartment).answered == E_NOINTERFACE);
        disconnect();
    }
}

TEST_CASE_FIXTURE(DescribedMovie,
                  "a source in another apartment whose registered description cannot be had is "
                  "refused") {
    // The bridge's session puts this thread in an apartment of its own before the first proxy.
    const Value session = create();
    InterfacePtr<ITypeInfo> registered;
    REQUIRE(server.typeLibrary->GetTypeInfoOfGuid(IID_ICustomEvents, registered.Receive()) == S_OK);
    // A source whose own description says a pure dispatch interface, and whose read of its library
    // of that number fails once, counted from its connect on; the first time for none.
    const auto connectFailing = [&](OtherApartment& apartment, int read) {
        InterfacePtr<ForwardingType> type;
        *type.Receive() = new ForwardingType(registered);
        InterfacePtr<DescribedSource> source;
        *source.Receive() = new DescribedSource(InterfacePtr<ITypeInfo>(type.Get()));
        PureDispatch(*type);
        described = fromCom(Dispatch(apartment.proxyTo(*source).Get()));
        type->libraryReads = 0;
        type->FailLibraryRead(read);
        described.set("EventsHandler", listener.object);
        return std::tuple(type, source, FailureOf(described));
    };
    int reads = 0;
    {
        OtherApartment apartment;
        const auto [sound, source, _] = connectFailing(apartment, 0);
        CHECK(source->answered == S_OK);
        reads = sound->libraryReads;
        described.set("EventsHandler", Value());
        described = {};
    }
    REQUIRE(reads > 0);

    // A read of the library of the source's description that fails leaves it unknown how the
    // stub calls: it is refused as a table is that cannot be made, and nothing is recorded.
    int refusedUnrecorded = 0;
    for (int read = 1; read <= reads; ++read) {
        CAPTURE(read);
        OtherApartment apartment;
        const auto [type, source, failure] = connectFailing(apartment, read);
        CheckCalledAsStubCalls(*source, apartment, listener);
        refusedUnrecorded += source->answered == E_NOINTERFACE && failure == NoFailure;
        described.set("EventsHandler", Value());
        // The read failed once: the wrapper connects again.
        source->answered = S_FALSE;
        listen();
        CHECK(source->answered == S_OK);
        CheckCalledAsStubCalls(*source, apartment, listener);
        described.set("EventsHandler", Value());
        described = {};
    }
    CHECK(refusedUnrecorded > 0);
}

TEST_CASE_FIXTURE(DescribedMovie,
                  "a wrapper that goes while another apartment fires leaves the library unused") {
    // The bridge's session puts this thread in an apartment of its own before the first proxy.
    const Value session = create();
    InterfacePtr<ITypeInfo> registered;
    REQUIRE(server.typeLibrary->GetTypeInfoOfGuid(IID_ICustomEvents, registered.Receive()) == S_OK);
    // The source fires as many, each of them answered, though only those up to the disconnect are
    // heard.
    constexpr int Events = 50;
    // The handler of the event of that number disconnects and drops the wrapper, while the source
    // still holds the sink and goes on firing.
    for (const int disconnecting : {1, 2, 20}) {
        CAPTURE(disconnecting);
        InterfacePtr<DescribedSource> source;
        *source.Receive() = new DescribedSource(registered);
        int heard = 0;
        listener.on("Single", [&](const Value&) {
            if (++heard == disconnecting) {
                described.set("EventsHandler", Value());
                described = {};
            }
        });
        {
            OtherApartment apartment;
            described = fromCom(Dispatch(apartment.proxyTo(*source).Get()));
            listen();
            REQUIRE(source->answered == S_OK);
            int answered = 0;
            apartment.run([&] {
                const InterfacePtr<IUnknown> events = source->events;
                for (int fired = 0; fired < Events; ++fired) {
                    const VtableCall call =
                        CallThroughVtable(events.Get(), FirstSlot, StackArguments().Push(5));
                    answered += call.result == S_OK;
                }
            });
            CHECK(answered == Events);
            CHECK(listener.takeEvents().count() == disconnecting);
        }
        // The apartment has ended, and with it every call and reference of the source's: the end of
        // the movie asks whether the library can be unloaded now.
    }
}

TEST_CASE_FIXTURE(DescribedMovie, "a description whose types do not hold together is refused") {
    const InterfacePtr<ITypeInfo> saved =
        SavedEventsInterface(path("described.tlb"),
                             {{L"Single", 1, FirstOffset, 1}, {L"Double", 2, FirstOffset + 4, 2}});
    const auto malformed = [&](const MalformedFunction& shape) {
        InterfacePtr<ForwardingType> type;
        *type.Receive() = new ForwardingType(saved);
        type->LieAboutFunction(1, shape.lie);
        lies.push_back(type);
        return type;
    };
    const std::vector<MalformedFunction> shapes = MalformedFunctions();
    for (const MalformedFunction& shape : shapes) {
        CAPTURE(shape.what);
        const InterfacePtr source = connect(InterfacePtr<ITypeInfo>(malformed(shape).Get()));
        CHECK(source->answered == E_NOINTERFACE);
        CHECK(listener.takeEvents() == List());
    }
    // A pointer to nothing also crosses the proxy of another apartment.
    const Value session = create();
    {
        OtherApartment apartment;
        const InterfacePtr source = connect(apartment.proxyTo(*malformed(shapes.front())));
        CHECK(source->answered == E_NOINTERFACE);
        described = {};
    }
}
