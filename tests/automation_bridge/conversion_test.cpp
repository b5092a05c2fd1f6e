// Lingo values to VARIANTs and back.

#include "tests/automation_bridge/movie.h"

namespace {

constexpr std::int64_t SecondsPerDay = 86400;
constexpr int CyrillicCodePage = 1251;

}  // namespace

TEST_CASE_FIXTURE(Movie, "Lingo values reach COM as these VARIANTs") {
    const std::pair<Value, const char*> cases[] = {
        {Value(), "ERROR 80020004"},
        {AllZero(), "DISPATCH null"},
        {0, "I4 0"},
        {INT32_MIN, "I4 -2147483648"},
        {2.5, "R8 2.5"},
        {"", "BSTR "},
        {"Grüße 😀", "BSTR Grüße 😀"},
        {Symbol("True"), "BOOL -1"},
        {Symbol("false"), "BOOL 0"},
        {Symbol("Null"), "NULL"},
        {Symbol("Nothing"), "DISPATCH null"},
        {Symbol("shadeBlack"), "I4 -1"},
        {Date(SecondsPerDay * 3 / 2), "DATE 25570.5"},
        {Date(-SecondsPerDay), "DATE 25568"},
        {List(), "[]"},
        {List(1, "a", List(2.5), Value()), "[I4 1, BSTR a, [R8 2.5], ERROR 80020004]"},
        {Variable(Variable(List(Variable("deep")))), "[BSTR deep]"},
        {create(), "DISPATCH"},
        {create().get("_NewEnum"), "UNKNOWN"},
    };
    for (const auto& [value, expected] : cases)
        CHECK(Describe(toCom(value)) == expected);

    CHECK(Describe(toCom("a\0b"s)) == "BSTR a\0b"s);
    CHECK(toCom(List(1)).parray->rgsabound[0].lLbound == 0);
}

TEST_CASE_FIXTURE(Movie, "a Lingo value without a rule fails the call before it is made") {
    const Value probe = create();
    for (const Value& value :
         {Symbol("noConstant"), Point(1, 2), Rect(1, 2, 3, 4), Color(1, 2, 3), Media("m"),
          Picture("p"), Member("m"), Image(1, 1, 32), Sprite(), ScriptObject(), tamberlo,
          Variable(Point(1, 2)), List("text", create(), List("more", PropList()))}) {
        CAPTURE(value);
        CHECK(toCom(value, probe).vt == VT_EMPTY);
        CHECK(FailureOf(probe) == CannotConvertToCom);
    }
}

TEST_CASE_FIXTURE(Movie, "VARIANTs reach Lingo as these values") {
    Variant referred = Bstr(L"referred");
    const std::pair<Variant, Value> cases[] = {
        {Variant(), Value()},
        {Typed(VT_NULL, 0), Symbol("Null")},
        {Long(INT32_MIN), INT32_MIN},
        {Typed<CHAR>(VT_I1, -5), -5},
        {Typed<BYTE>(VT_UI1, 200), 200},
        {Typed<SHORT>(VT_I2, -300), -300},
        {Typed<USHORT>(VT_UI2, 65535), 65535},
        {Typed<ULONG>(VT_UI4, INT32_MAX), INT32_MAX},
        {Typed<INT>(VT_INT, -7), -7},
        {Typed<UINT>(VT_UINT, 7), 7},
        {Typed(VT_R8, 2.5), 2.5},
        {Typed(VT_R4, 0.25f), 0.25},
        {Typed<LONGLONG>(VT_CY, 12'5000), 12.5},
        {Changed(Typed(VT_R8, -0.125), VT_DECIMAL), -0.125},
        {Typed(VT_ERROR, E_FAIL), E_FAIL},
        {Typed(VT_BOOL, VARIANT_TRUE), 1},
        {Typed<VARIANT_BOOL>(VT_BOOL, 2), 1},
        {Typed(VT_BOOL, VARIANT_FALSE), 0},
        {Bstr(L"Grüße 😀"), "Grüße 😀"},
        {Bstr(L"a\0b"s), "a\0b"s},
        {Bstr(L""), ""},
        {Typed(VT_BSTR, nullptr), ""},
        {Dispatch(nullptr), Symbol("Nothing")},
        {Unknown(nullptr), Symbol("Nothing")},
        {RefTo(referred), "referred"},
        {Typed(VT_BYREF | VT_VARIANT, &referred), "referred"},
        {Array({}), List()},
        {Typed(VT_ARRAY | VT_VARIANT, nullptr), List()},
        {Array({Long(1), Long(2)}, {{2, -7}}), List(1, 2)},
        {Array({Long(1), Long(2)}, {{2, INT32_MAX - 1}}), List(1, 2)},
        {Array({Long(1), Long(2), Long(3), Long(4), Long(5), Long(6)}, {{2, 1}, {3, 10}}),
         List(List(1, 2), List(3, 4), List(5, 6))},
        {Array({}, {{0, 0}, {2, 0}}), List(List(), List())},
    };
    const Value probe = create();
    for (const auto& [variant, expected] : cases) {
        CAPTURE(expected);
        CHECK(fromCom(variant, probe) == expected);
        CHECK(FailureOf(probe) == NoFailure);
    }
    CHECK(fromCom(Typed(VT_ARRAY | VT_UI1, nullptr)).get("Size") == 0);
}

TEST_CASE_FIXTURE(Movie, "a VARIANT without a rule gives void and is recorded") {
    SAFEARRAYBOUND square[] = {{2, 0}, {2, 0}};
    const Value probe = create();
    for (const Variant& variant :
         {Typed(VT_I8, 1LL), Typed(VT_UI8, 1LL),
          Typed(VT_ARRAY | VT_I4, SafeArrayCreateVector(VT_I4, 0, 2)),
          Typed(VT_ARRAY | VT_BSTR, SafeArrayCreateVector(VT_BSTR, 0, 2)),
          Typed(VT_ARRAY | VT_UI1, SafeArrayCreate(VT_UI1, std::size(square), square))}) {
        CAPTURE(variant.vt);
        CHECK(fromCom(variant, probe).isVoid());
        CHECK(FailureOf(probe) == CannotConvertToLingo);
    }
    for (const Variant& large : {Typed(VT_UI4, UINT32_MAX), Typed(VT_UINT, INT32_MAX + 1U)}) {
        CHECK(fromCom(large, probe).isVoid());
        CHECK(FailureOf(probe) == SystemFailure(DISP_E_OVERFLOW));
    }
}

TEST_CASE_FIXTURE(Movie,
                  "an array element without a rule stays void in its place, and is recorded") {
    const Value probe = create();
    const std::pair<Variant, Value> cases[] = {
        {Array({Typed(VT_I8, 1LL), Long(6), Variant()}), List(Value(), 6, Value())},
        {Array({Long(1), Array({Bstr(L"a"), Typed(VT_UI8, 1LL)})}), List(1, List("a", Value()))},
    };
    for (const auto& [variant, expected] : cases) {
        CHECK(fromCom(variant, probe) == expected);
        CHECK(FailureOf(probe) == CannotConvertToLingo);
    }
}

TEST_CASE_FIXTURE(Movie, "an object is the same object on both sides, whichever type carries it") {
    const Value probe = create();
    const Variant object = toCom(probe);
    CHECK(toCom(fromCom(object)).pdispVal == object.pdispVal);

    const Variant viaUnknown = toCom(fromCom(Unknown(object.punkVal)));
    CHECK(viaUnknown.vt == VT_DISPATCH);
    CHECK(viaUnknown.pdispVal == object.pdispVal);
    CHECK(ReferencesTo(*object.punkVal) == 3);
}

TEST_CASE_FIXTURE(Movie, "a wrapper hands its settings on to the wrappers that it makes") {
    const Value probe = create();
    probe.set("DebugMode", 2);
    probe.set("CodePage", CyrillicCodePage);
    probe.set("UnicodeAsBinaryMode", 1);
    for (const Value& made : {probe.call("Echo", List(create()))[1], probe.get("_NewEnum"),
                              probe.get("TypeLib"), probe.call("Echo", "text")}) {
        CHECK(made.get("DebugMode") == 2);
        CHECK(made.get("CodePage") == CyrillicCodePage);
        CHECK(made.get("UnicodeAsBinaryMode") == 1);
    }
}

TEST_CASE_FIXTURE(Movie, "in JavaScript mode null and no object are the all-zero value") {
    tamberlo.call("Init", Symbol("JSMode"));
    for (const Variant& variant : {Typed(VT_NULL, 0), Dispatch(nullptr), Unknown(nullptr)})
        CHECK(fromCom(variant) == AllZero());
}

TEST_CASE("the host's version decides the encoding of texts and the length of a day") {
    struct Case {
        const char* version;
        const char* cyrillicYa;
        std::int64_t day;
    };
    const Case cases[] = {{"7.0.2", "\xDF", SecondsPerDay + 1}, {"8.5", "\xDF", SecondsPerDay},
                          {"10.1", "\xDF", SecondsPerDay},      {"", "\xDF", SecondsPerDay},
                          {"11.5.8", "Я", SecondsPerDay},       {" 12", "Я", SecondsPerDay}};
    for (const Case& host : cases) {
        CAPTURE(std::string(host.version));
        const Movie movie({.version = host.version});
        const Value probe = movie.create();
        probe.set("CodePage", CyrillicCodePage);
        CHECK(Describe(movie.toCom(host.cyrillicYa, probe)) == "BSTR Я");
        CHECK(movie.fromCom(Bstr(L"Я"), probe) == host.cyrillicYa);
        CHECK(Describe(movie.toCom(Date(host.day))) == "DATE 25570");
    }
}

TEST_CASE_FIXTURE(Movie, "a host that will not tell its version is not a Unicode host") {
    Withhold<IHostAppInfo>();
    const Value probe = create();
    probe.set("CodePage", CyrillicCodePage);
    CHECK(fromCom(Bstr(L"Я"), probe) == "\xDF");
}

TEST_CASE_FIXTURE(Movie, "values without end are refused, and deep ones are not") {
    const Value probe = create();
    constexpr int Deep = 50;
    CHECK(probe.call("Echo", Nested(Deep, 1)) == Nested(Deep, 1));

    const Value ownItem = List("text", 0);
    ownItem.setAt(2, ownItem);
    const Value ownValue = Variable(0);
    ownValue.set("Value", ownValue);
    for (const Value& endless : {ownItem, ownValue}) {
        CHECK(probe.call("Echo", endless).isVoid());
        CHECK(FailureOf(probe) == CannotConvertToCom);
    }
    ownItem.setAt(2, 0);
}

TEST_CASE_FIXTURE(Movie, "conversions leave no element behind, even when they stop part-way") {
    const Value probe = create();
    const Value mixed = List("text", probe, List("more", probe, 2.5));
    checkLeavesNothing([&] { probe.call("Echo", mixed); });
    checkLeavesNothing([&] { probe.call("Echo", List(mixed, Point(1, 2), mixed)); });

    const Variant elements = toCom(mixed);
    const Variant overflowing = Array({elements, Typed(VT_UI4, UINT32_MAX), elements});
    const Variant square = Array({elements, elements, elements, elements}, {{2, 0}, {2, 0}});
    checkLeavesNothing([&] { fromCom(square, probe); });
    checkLeavesNothing([&] { fromCom(overflowing, probe); });
    CHECK(FailureOf(probe) == SystemFailure(DISP_E_OVERFLOW));
}

TEST_CASE_FIXTURE(Movie, "a host that runs out of memory never yields a wrong value as a success") {
    const Value probe = create();
    const Value value = List("text", List(2.5, "more"));
    sweepAllocations([&] { return probe.call("Echo", value); },
                     [&](const Outcome& outcome) {
                         CHECK(outcome.code == S_OK);
                         CHECK(probe.get("Failed") == outcome.starved);
                         CHECK(outcome.result == (outcome.starved ? Value() : value));
                     });

    Refuse("HandleNew");
    CHECK(probe.call("Echo", "text").isVoid());
    CHECK(FailureOf(probe) == SystemFailure(ERROR_OUTOFMEMORY));
}
