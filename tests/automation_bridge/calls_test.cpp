// Methods and properties of a wrapped object: their names, their arguments and their results.

#include <sstream>

#include "tests/automation_bridge/movie.h"

namespace {

struct CallingMovie : Movie {
    // What the server is asked by the statement: the flags, then the arguments in the order of
    // DISPPARAMS, a named one after its DISPID.
    std::string askedBy(const std::function<void()>& statement) const {
        std::ostringstream asked;
        server.onInvoke = [&](const Invocation& invocation) {
            const DISPPARAMS& parameters = invocation.parameters;
            CHECK(invocation.locale == LOCALE_SYSTEM_DEFAULT);
            CHECK((parameters.rgvarg == nullptr) == (parameters.cArgs == 0));
            CHECK((parameters.rgdispidNamedArgs == nullptr) == (parameters.cNamedArgs == 0));
            CHECK((invocation.result == nullptr) == (invocation.flags >= DISPATCH_PROPERTYPUT));
            asked << invocation.flags;
            for (UINT i = 0; i < parameters.cArgs; ++i) {
                asked << ", ";
                if (i < parameters.cNamedArgs)
                    asked << parameters.rgdispidNamedArgs[i] << ": ";
                asked << Describe(parameters.rgvarg[i]);
            }
            return S_OK;
        };
        statement();
        server.onInvoke = nullptr;
        return asked.str();
    }

    const Value probe = create();
};

#define ASKED_BY(...) askedBy([&] { __VA_ARGS__; })

}  // namespace

TEST_CASE_FIXTURE(CallingMovie, "arguments reach the server last first, the named ones in front") {
    CHECK(ASKED_BY(probe.call("Echo")) == "3");
    CHECK(ASKED_BY(probe.call("Repeat", "a", 2)) == "3, I4 2, BSTR a");
    CHECK(ASKED_BY(probe.call("Repeat", "a", 2, Named({{"visible", 1}}))) ==
          "3, 2: I4 1, I4 2, BSTR a");
    CHECK(ASKED_BY(probe.call("Repeat", Named({{"Count", 2}, {"Visible", 1}}), PropList(),
                              Named({{"Text", "a"}}))) == "3, 0: BSTR a, 2: I4 1, 1: I4 2");

    CHECK(probe.call("Repeat", "ab", 2, Value()) == "abab");
    CHECK(probe.call("Repeat", Named({{"Count", 3}, {"Text", "x"}})) == "xxx");
    CHECK(probe.call("Repeat", "x", Named({{"Visible", Symbol("False")}, {"Count", 3}})) == "");
}

TEST_CASE_FIXTURE(CallingMovie, "named arguments that do not fit make no call") {
    for (const Value& key : {Symbol("NoSuch"), Value(5)}) {
        const Value named = PropList({{key, 1}, {Symbol("Text"), "a"}});
        CHECK(ASKED_BY(CHECK(CODE_OF(probe.call("Repeat", named)) == HostErrBadValue)) == "");
        CHECK(FailureOf(probe) == NoFailure);
    }

    CHECK(ASKED_BY(probe.call("Repeat", Named({{"Text", "a"}}), 2)) == "");
    CHECK(FailureOf(probe) == CannotConvertToCom);

    const Value untyped = create("Fixture.Untyped");
    CHECK(ASKED_BY(untyped.call("Repeat", Named({{"Text", "a"}}))) == "");
    CHECK(FailureOf(untyped) == CannotConvertToCom);
}

TEST_CASE_FIXTURE(CallingMovie, "only variables and named arguments go by reference, as declared") {
    CHECK(ASKED_BY(probe.call("Divide", Variable(7), 2, Variable("3"), 4)) ==
          "3, I4 4, &I4 3, I4 2, I4 7");
    CHECK(ASKED_BY(probe.call("Amend", Named({{"Number", 5}, {"Text", 6}, {"Any", 7}}))) ==
          "3, 2: &VARIANT I4 7, 1: &BSTR 6, 0: &R8 5");

    CHECK(ASKED_BY(probe.call("Divide", 7, 2, Variable("no number"), 0)) == "");
    CHECK(FailureOf(probe) == SystemFailure(DISP_E_TYPEMISMATCH));
}

TEST_CASE_FIXTURE(CallingMovie,
                  "each by-reference result returns to the argument that it came from") {
    const Value first = Variable(0);
    const Value second = Variable(0);
    SUBCASE("positional") {
        probe.call("Divide", 47, 10, first, second);
        CHECK(List(first.get("Value"), second.get("Value")) == List(4, 7));
    }
    SUBCASE("named, in another order than declared") {
        const Value named = Named({{"Remainder", 0}, {"Divisor", 10}, {"Quotient", 0}});
        probe.call("Divide", 47, named);
        CHECK(named == Named({{"Remainder", 7}, {"Divisor", 10}, {"Quotient", 4}}));
    }
    SUBCASE("positional, then named") {
        first.set("Value", 5);
        const Value named = Named({{"Any", 1}, {"Text", "a"}});
        probe.call("Amend", first, named);
        CHECK(first.get("Value") == 2.5);
        CHECK(named == Named({{"Any", "1!"}, {"Text", "a!"}}));
    }
    SUBCASE("in several lists, one of them holding a variable") {
        const Value withVariable = Named({{"Text", first}, {"Number", 1}});
        const Value last = Named({{"Any", "b"}});
        probe.call("Amend", withVariable, PropList(), last);
        CHECK(first.get("Value") == "0!");
        CHECK(withVariable == Named({{"Text", first}, {"Number", 0.5}}));
        CHECK(last == Named({{"Any", "b!"}}));
    }
    CHECK(FailureOf(probe) == NoFailure);
}

TEST_CASE_FIXTURE(CallingMovie, "a variable that is still void is room for a result") {
    const Value quotient = Variable({});
    const Value named = Named({{"Remainder", {}}});
    probe.call("Divide", 47, 10, quotient, named);
    CHECK(List(quotient.get("Value"), named[1]) == List(4, 7));

    const Value untouched = Variable({});
    CHECK(ASKED_BY(probe.call("Amend", 1, "", untouched)).starts_with("3, &VARIANT ERROR"));
    CHECK(untouched.get("Value").isVoid());
}

TEST_CASE_FIXTURE(CallingMovie, "a failed call or conversion writes nothing back") {
    const Value variable = Variable("5");
    probe.call("Divide", 1, 0, variable, variable);
    CHECK(probe.get("Failed") == 1);
    CHECK(variable.get("Value") == "5");

    server.onInvoke = [](const Invocation& invocation) {
        Variant unconvertible = Typed(VT_I8, 1LL);
        *invocation.result = Long(1).Detach();
        return VariantCopy(invocation.parameters.rgvarg[0].pvarVal, &unconvertible);
    };
    const Value named = Named({{"Any", "5"}});
    for (const Value& any : {variable, named}) {
        CHECK(probe.call("Amend", 0, "", any) == 1);
        CHECK(FailureOf(probe) == CannotConvertToLingo);
    }
    CHECK(variable.get("Value") == "5");
    CHECK(named[1] == "5");
}

TEST_CASE_FIXTURE(CallingMovie, "arguments are freed however the call ends") {
    const auto amend = [&](const Value& number, Name lastName) {
        return CODE_OF(probe.call("Amend", Variable(number),
                                  Named({{lastName, List("a", probe)}, {"Text", "b"}})));
    };
    checkLeavesNothing([&] { CHECK(amend(1, "Any") == S_OK); });
    checkLeavesNothing([&] { CHECK(amend("no number", "Any") == S_OK); });
    checkLeavesNothing([&] { CHECK(amend(1, "NoSuch") == HostErrBadValue); });

    // A server may fill the result and fail all the same.
    server.onInvoke = [](const Invocation& invocation) {
        *invocation.result = Bstr(L"unwanted").Detach();
        return E_FAIL;
    };
    checkLeavesNothing([&] { CHECK(probe.call("Echo", "text").isVoid()); });
}

TEST_CASE_FIXTURE(CallingMovie, "properties are read, indexed and written") {
    probe.set("Number", 5);
    CHECK(probe.get("number") == 5);
    CHECK(probe.call("Number") == 5);
    CHECK(probe.get("Item", {2}) == 20);
    CHECK(probe.call("Item", 3) == 30);

    CHECK(ASKED_BY(probe.get("Item", {"key"})) == "3, BSTR key");
    CHECK(ASKED_BY(probe.get("Item", {1, 2})) == "3, I4 2, I4 1");
    CHECK(ASKED_BY(probe.get("Item", {1, "b", 2.5})) == "3, R8 2.5, BSTR b, I4 1");
    CHECK(ASKED_BY(probe.set("Number", Variable(1))) == "4, -3: I4 1");
    CHECK(ASKED_BY(probe.set("Peer", probe)) == "12, -3: DISPATCH");
    CHECK(ASKED_BY(probe.set("Peer", Symbol("Nothing"))) == "12, -3: DISPATCH null");

    CHECK(ASKED_BY(probe.set("Number", Point(1, 2))) == "");
    CHECK(FailureOf(probe) == CannotConvertToCom);
    probe.get("Number");
    CHECK(CODE_OF(probe.get("Item", {Point(1, 2)})) == HostErrPropertyNotFound);
    CHECK(FailureOf(probe) == CannotConvertToCom);
    probe.get("Number");
    CHECK(ASKED_BY(CHECK(CODE_OF(probe.get("Item", {1, Point(1, 2)})) ==
                         HostErrPropertyNotFound)) == "");
    CHECK(FailureOf(probe) == CannotConvertToCom);
}

TEST_CASE_FIXTURE(CallingMovie, "a member that is used as what it is not fails the statement") {
    for (const char* method : {"NoSuch", "Items", "_"})
        CHECK(CODE_OF(probe.call(method)) == HostErrMethodNotFound);
    for (const char* property : {"NoSuch", "Items", "NewCounter", "Item"})
        CHECK(CODE_OF(probe.get(property)) == HostErrPropertyNotFound);
    for (const char* property : {"NoSuch", "ProcessId", "Echo", "Failed", "InterfaceName"})
        CHECK(CODE_OF(probe.set(property, 1)) == HostErrPropertyNotFound);
    CHECK(CODE_OF(probe.set("Number", 1, {1})) == HostErrPropertyNotFound);
    CHECK(CODE_OF(probe.set("EventsHandler", 1, {1})) == HostErrPropertyNotFound);
    CHECK(FailureOf(probe) == NoFailure);
}

TEST_CASE_FIXTURE(CallingMovie,
                  "an underscore or an index reaches a member that the wrapper hides") {
    probe.set("Number", 5);
    takeOperations();
    CHECK(probe.get("DebugMode") == 0);
    CHECK(probe.get("_DebugMode") == 5);
    CHECK(ASKED_BY(probe.get("DebugMode", {1})) == "3, I4 1");
    CHECK(takeOperations() == "");
}

TEST_CASE_FIXTURE(CallingMovie, "without type information every use asks for the name") {
    const Value untyped = create("Fixture.Untyped");
    CHECK(untyped.get("InterfaceName") == "");
    CHECK(untyped.display().starts_with("< Tamberlo, Unknown interface, 0x"));
    takeOperations();
    untyped.set("Number", 5);
    CHECK(untyped.get("_Number") == 5);
    CHECK(untyped.call("Repeat", "a", 2) == "aa");
    CHECK(untyped.get("_NewEnum").call("GetAt", 2) == 20);
    CHECK(CODE_OF(untyped.get("_Nothing")) == HostErrPropertyNotFound);
    CHECK(takeOperations() ==
          "GetIDsOfNames Number, GetIDsOfNames _Number, GetIDsOfNames Number, "
          "GetIDsOfNames Repeat, GetIDsOfNames _NewEnum, Reset, Skip 1, Next, "
          "GetIDsOfNames _Nothing, GetIDsOfNames Nothing");

    CHECK(untyped.get("TypeLib").isVoid());
    CHECK(FailureOf(untyped) == Failure{DISP_E_BADINDEX, "Failed to get TypeInfo"});
}

TEST_CASE_FIXTURE(CallingMovie, "a lookup that the object fails is recorded") {
    fail("GetIDsOfNames Broken", E_ACCESSDENIED);
    CHECK(probe.get("Broken").isVoid());
    CHECK(FailureOf(probe) == SystemFailure(E_ACCESSDENIED));

    fail("GetIDsOfNames Busy", RPC_E_CALL_REJECTED);
    CHECK(probe.call("Busy").isVoid());
    CHECK(FailureOf(probe).code == static_cast<HRESULT>(0x81150000));
    CHECK(FailureOf(probe).text.find("busy") != std::string::npos);
}

TEST_CASE_FIXTURE(CallingMovie, "the debugger is offered the readable, browsable properties") {
    CHECK(probe.get("InterfaceName") == "Fixture.IProbe");
    CHECK(ListsProperties(probe, {"Number", "Peer", "ProcessId", "Contents", "Item", "Count"}));

    const Value variables = probe.call("NewOfType", "DVariables");
    CHECK(ListsProperties(variables, {"Writable", "Fixed", "Partner"}));
    CHECK(variables.get("Fixed") == 2);
    CHECK(CODE_OF(variables.set("Writable", 1)) == S_OK);
    CHECK(CODE_OF(variables.set("Partner", probe)) == S_OK);
    CHECK(CODE_OF(variables.set("Fixed", 1)) == HostErrPropertyNotFound);
}

TEST_CASE_FIXTURE(CallingMovie, "types without a GUID do not share their members") {
    const Value first = probe.call("NewOfType", "DFirstAnonymous");
    const Value second = probe.call("NewOfType", "DSecondAnonymous");
    CHECK(first.call("Which") == 1);
    CHECK(second.call("Which") == 2);
    CHECK(second.get("InterfaceName") == "Fixture.DSecondAnonymous");
    checkLeavesNothing([&] { probe.call("NewOfType", "DFirstAnonymous"); });
}

TEST_CASE_FIXTURE(CallingMovie, "GetEnum gives the constants of the libraries met so far") {
    CHECK(probe.call("GetEnum", Symbol("shadeWhite")) == 0x12345678);
    CHECK(probe.call("GetEnum", "SHADEGREY") == 7);
    CHECK(probe.call("GetEnum", "True") == 1);
    CHECK(probe.call("GetEnum", "Null") == Symbol("Null"));

    CHECK(CODE_OF(probe.call("GetEnum", "TextCompare")) == HostErrGeneric);
    create("Scripting.Dictionary");
    CHECK(probe.call("GetEnum", "TextCompare") == 1);

    CHECK(CODE_OF(probe.call("GetEnum", 5)) == HostErrSymbolExpected);
    CHECK(CODE_OF(probe.call("GetEnum")) == HostErrArgCount + 1);
    CHECK(CODE_OF(probe.call("GetEnum", "True", "False")) == HostErrArgCount + 1);
}

TEST_CASE_FIXTURE(CallingMovie, "Interface gives the help text and says how Vistomar answered") {
    const auto help = [](const std::string& note) {
        return "-- Tamberlo Automation Wrapper instance\n"
               "-- Visit docs/tamberlo.md for detailed documentation\n\n" +
               note + R"( to show wrapped object interface description

-- Supported methods:
GetEnum( NamedValue ) -- returns the value from named constant. NamedValue can be string or symbol

-- Supported properties:
EventsHandler -- read/write value with sprite or parent script instance used for handling events fired by wrapped object
InterfaceName -- read value with the interface name of the wrapped object
TypeLib -- returns a TypeLibrary instance that contains a definition for the type of the wrapped object

-- Unicode support:
CodePage -- read/write value that indicates the code page number used for Unicode to Lingo String translation
UnicodeAsBinaryMode -- read/write value that controls how Unicode text is translated to Lingo
-- When set to true, any string will be returned as Binary wrapper containing UnicodeString data

-- Other common error handling properties:
Failed -- read only, returns true when the last access to binary data has failed
Succeeded -- read only, returns true when the last access to binary data has succeeded
LastError -- read only, returns the description of the last error if any
LastErrorCode -- read only, returns the code of the last error if any
DebugMode -- read/write value which indicates whether error descriptions will be output right into Messages window

Other methods and properties are redirected to the wrapped object. See documentation for more details
)";
    };
    CHECK(CODE_OF(probe.call("Interface", 1)) == HostErrArgCount);
    CHECK(probe.call("Interface") == help("Use Vistomar xtra"));

    const Value vistomar = ScriptObject();
    on("value", [&](std::span<const Value> args) {
        CHECK(args[0] == "xtra(\"Vistomar\")");
        return vistomar;
    });
    CHECK(probe.call("Interface") == help("Vistomar xtra failed"));
    for (const Value& answer : {Value(0), Value(1.0), Value(1)}) {
        vistomar.on("Browse", [&](std::span<const Value> args) {
            CHECK(ListOf({args.begin(), args.end()}) == List(vistomar, probe));
            return answer;
        });
        CHECK(probe.call("Interface") ==
              help(answer == 1 ? "Vistomar xtra is invoked" : "Vistomar xtra failed"));
    }
}
