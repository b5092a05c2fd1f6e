// What every wrapper answers, and how it records and reports a failure.

#include <cstdio>

#include "tests/automation_bridge/helper_movie.h"

namespace {

const std::string InvokeFailed = "Failed to invoke method or property: ";

// A server may leave an exception record blank and supply this callback, which the caller runs to
// get the details. Each string is detached from its temporary Bstr so that it outlives this
// function; by COM convention the reader of the record frees it.
HRESULT __stdcall FillInLater(EXCEPINFO* exception) {
    exception->bstrSource = Bstr(L"Later").Detach().bstrVal;
    exception->bstrDescription = Bstr(L"Filled in").Detach().bstrVal;
    exception->scode = E_ABORT;
    return S_OK;
}

}  // namespace

TEST_CASE_FIXTURE(Movie, "a wrapper shows its interface, address and reference count") {
    const Value probe = create();
    // sizeof counts the terminating null, so the buffer holds exactly 0x, eight digits and the
    // null. That fits an address of 32 bits, which is what uintVal reads.
    char address[sizeof "0x12345678"];
    std::snprintf(address, sizeof address, "0x%08X", toCom(probe).uintVal);
    const std::string text = "< Tamberlo, Fixture.IProbe, "s + address + ", (1) >";

    CHECK(probe.display() == text);
    CHECK(probe.call("String") == text);
    CHECK(probe.call("Put", "ignored").isVoid());
    CHECK(messages == std::vector{"--\"" + text + "\"\r"});
    CHECK(probe.ilk() == "Instance");
    CHECK(probe.get("ilk") == Symbol("Instance"));
    CHECK(probe.get("Ref") == probe);
}

TEST_CASE_FIXTURE(Movie, "Lingo's own questions never reach the object") {
    const Value untyped = create("Fixture.Untyped");
    // Discards what creating the object recorded, so that the last check sees only what the
    // questions below cause.
    takeOperations();
    for (const char* method : {"Return", "voidP", "integerP", "stringP", "objectP"})
        CHECK(CODE_OF(untyped.call(method)) == HostErrMethodNotFound);
    CHECK(untyped.call("dbxPropList") == List(Symbol("DebugMode"), Symbol("CodePage")));
    CHECK(takeOperations() == "");
}

TEST_CASE_FIXTURE(Movie, "the host can count the items of a list or a collection") {
    const Value probe = create();
    CHECK(probe.countOf("_NewEnum") == 3);
    // Ref gives back the probe itself and is still not counted, whereas the same kind of object
    // held in Peer counts to 3 below.
    for (const char* property : {"Number", "Ref", "NoSuch", "LastError"})
        CHECK(CODE_OF(probe.countOf(property)) == HostErrPropertyNotFound);
    probe.set("Peer", create());
    CHECK(probe.countOf("Peer") == 3);
    probe.set("Peer", probe.call("NewOfType", "DVariables"));
    CHECK(CODE_OF(probe.countOf("Peer")) == HostErrPropertyNotFound);
    // A script object is not counted either, although it has a Count of 1.
    probe.set("EventsHandler", ScriptObject({{"Count", 1}}));
    CHECK(CODE_OF(probe.countOf("EventsHandler")) == HostErrPropertyNotFound);

    // A list, then an object whose Count is no integer.
    std::vector<Variant> answers = {Array({Long(1), Long(2)}), toCom(probe), Bstr(L"three")};
    // Each Invoke takes the next answer. The first countOf uses up the array and gives 2; the
    // second gets the probe as the value of Peer, then the text "three" when it asks for the
    // Count. A fourth Invoke would call front on an empty vector.
    server.onInvoke = [&](const Invocation& invocation) {
        *invocation.result = answers.front().Detach();
        answers.erase(answers.begin());
        return S_OK;
    };
    CHECK(probe.countOf("Peer") == 2);
    CHECK(CODE_OF(probe.countOf("Peer")) == HostErrIntegerExpected);
}

TEST_CASE_FIXTURE(Movie, "a failure stays readable until the next use of the object") {
    const Value probe = create();
    // The call itself answers void; the failure has to be read separately. Its description loses
    // the line break at the end.
    CHECK(probe.call("Raise", E_FAIL, "Server", "It broke.\r\n").isVoid());
    const Failure broke{E_FAIL, InvokeFailed + "Server: It broke."};
    CHECK(FailureOf(probe) == broke);

    // None of these uses replaces the recorded failure, not even the unknown method, which answers
    // with an error code of its own.
    probe.set("CodePage", 0);
    probe.call("String");
    probe.call("Interface");
    probe.call("GetEnum", "True");
    probe.get("InterfaceName");
    probe.get("TypeLib");
    CHECK(CODE_OF(probe.call("NoSuch")) == HostErrMethodNotFound);
    CHECK(FailureOf(probe) == broke);
    CHECK(FailureOf(create()) == NoFailure);
    CHECK(messages.empty());

    // A successful call, read or write of the object itself clears the record. The loop raises
    // anew before each one, or the second and third would have nothing left to clear.
    const std::function<void()> uses[] = {[&] { probe.call("Echo", 1); },
                                          [&] { probe.get("Number"); },
                                          [&] { probe.set("Number", 1); }};
    for (const auto& use : uses) {
        probe.call("Raise", E_FAIL, "", "");
        use();
        CHECK(FailureOf(probe) == NoFailure);
    }
}

TEST_CASE_FIXTURE(Movie, "a failed call is described from whatever the server tells") {
    struct Case {
        std::function<void(EXCEPINFO&)> fill;
        Failure expected;
    };
    const auto text = [](const wchar_t* content) { return Bstr(content).Detach().bstrVal; };
    // The first case shows that a nonzero wCode wins over scode: 1004 is reported, not E_FAIL. The
    // third gets its code and texts only once the deferred callback has run. The last leaves the
    // record untouched, so a general name stands in for the source, the code is 0 and no
    // description follows.
    const Case cases[] = {
        {[&](EXCEPINFO& exception) {
             exception.wCode = 1004;
             exception.scode = E_FAIL;
             exception.bstrSource = text(L"Café");
             exception.bstrDescription = text(L"Fermé");
             exception.bstrHelpFile = text(L"help.chm");
         },
         {1004, InvokeFailed + "Café: Fermé"}},
        {[&](EXCEPINFO& exception) {
             exception.scode = E_ACCESSDENIED;
             exception.bstrSource = text(L"");
             exception.bstrDescription = text(L"");
         },
         {E_ACCESSDENIED, InvokeFailed + "Wrapped object: " + SystemFailure(E_ACCESSDENIED).text}},
        {[](EXCEPINFO& exception) { exception.pfnDeferredFillIn = FillInLater; },
         {E_ABORT, InvokeFailed + "Later: Filled in"}},
        {[](EXCEPINFO&) {}, {0, InvokeFailed + "Wrapped object: "}},
    };
    const Value probe = create();
    for (const Case& failure : cases) {
        // DISP_E_EXCEPTION is the result that tells the caller to look in the exception record.
        server.onInvoke = [&](const Invocation& invocation) {
            failure.fill(*invocation.exception);
            return DISP_E_EXCEPTION;
        };
        checkLeavesNothing([&] { probe.call("Echo", "text"); });
        CHECK(FailureOf(probe) == failure.expected);
    }

    // With any other failing result the text comes from the system's message for the code.
    // HostErrException is treated the same way when a server returns it: the read answers void and
    // the code is recorded.
    for (const HRESULT code : {E_ACCESSDENIED, HostErrException}) {
        server.onInvoke = [&](const Invocation&) { return code; };
        const Failure expected{code, InvokeFailed + SystemFailure(code).text};
        CHECK(probe.get("Number").isVoid());
        CHECK(FailureOf(probe) == expected);
        probe.set("Number", 1);
        CHECK(FailureOf(probe) == expected);
    }
}

TEST_CASE_FIXTURE(Movie, "DebugMode sends failures to the Message window or to a handler") {
    const Value probe = create();
    const auto raise = [&] { probe.call("Raise", E_FAIL, "Café", "C:\\file\n"); };
    // The Message window line doubles the backslash and drops the final newline of the
    // description.
    const std::string line = "Tamberlo: " + InvokeFailed + "Café: C:\\\\file\r";
    // With no handler defined, all three modes print. The exchange empties the messages, so each
    // round sees only its own line.
    for (const int mode : {1, 2, 5}) {
        probe.set("DebugMode", mode);
        raise();
        CHECK(std::exchange(messages, {}) == std::vector{line});
    }

    std::vector<Value> received;
    // Reading LastError inside the handler shows that the failure is recorded before the event is
    // sent.
    on("Tamberlo_DebugEvent", [&](std::span<const Value> args) {
        received.assign(args.begin(), args.end());
        received.push_back(probe.get("LastError"));
        return Value();
    });
    // The mode is still 5 from the loop, and in that mode the handler is not called.
    raise();
    CHECK(received.empty());
    messages.clear();

    probe.set("DebugMode", 2);
    raise();
    const std::string text = InvokeFailed + "Café: C:\\file";
    // The handler gets the text and the code; the third item is the LastError it read. Here the
    // backslash stays single, unlike in the printed line.
    CHECK(ListOf(received) == List(text, E_FAIL, text));
    CHECK(messages.empty());
}

TEST_CASE_FIXTURE(HelperMovie, "a script cannot hand a wrapper an address") {
    // Payloads as the bridge hands them over itself, at addresses that exist.
    const std::string secret = "secret";
    const struct {
        std::int32_t count;
        const char* bytes;
    } bytes{static_cast<std::int32_t>(secret.size()), secret.data()};
    const DATE date = 2.0;
    const Variant other = toCom(create());

    const Value buffer = binary("kept");
    const Value moment = wrapper("Date");
    const Value probe = create();
    const Value momentBefore = moment.get("Value");
    const Variant probeBefore = toCom(probe);
    // Each wrapper is offered an address that suits its own kind of content, so a refusal cannot
    // be put down to a wrong type. The last pair tries null.
    const std::pair<Value, const void*> cases[] = {
        {buffer, &bytes}, {moment, &date}, {probe, other.pdispVal}, {probe, nullptr}};
    for (const auto& [target, address] : cases) {
        const auto number = static_cast<std::int32_t>(reinterpret_cast<std::intptr_t>(address));
        CHECK(CODE_OF(target.set("DataAsPointer", number)) == HostErrBadValue);
        // The refusal reaches the script as an error code and is not recorded as a failure of the
        // object.
        CHECK(FailureOf(target) == NoFailure);
    }
    CHECK(BytesIn(buffer) == "kept");
    CHECK(moment.get("Value") == momentBefore);
    CHECK(toCom(probe).pdispVal == probeBefore.pdispVal);
    CHECK(CODE_OF(probe.set("DataAsPointer", 4)) == HostErrBadValue);
    CHECK(probe.call("Echo", 5) == 5);
}

TEST_CASE_FIXTURE(HelperMovie,
                  "while the bridge fills a wrapper, a script still cannot hand one an address") {
    const DATE date = 2.0;
    const Variant other = toCom(create());
    const Value probe = create();
    const Variant probeBefore = toCom(probe);
    const auto write = [](const Value& target, const void* address) {
        const auto number = static_cast<std::int32_t>(reinterpret_cast<std::intptr_t>(address));
        return CODE_OF(target.set("DataAsPointer", number));
    };

    // The server runs the script while the new wrapper takes its object, before and after the
    // script has the bridge make a wrapper of its own. A wrapper that lets the address in takes
    // the object and asks it for its type, so the script runs once.
    std::vector<HRESULT> codes;
    Value moment;
    bool isFirstTime = true;
    // The flag is cleared before anything else happens, so a GetTypeInfo caused by the steps below
    // returns at once instead of running them again.
    server.before["GetTypeInfo"] = [&] {
        if (!std::exchange(isFirstTime, false))
            return S_OK;
        codes.push_back(write(probe, other.pdispVal));
        // Kept outside the callback so that its value can still be read after the outer create has
        // finished.
        moment = wrapper("Date");
        codes.push_back(write(probe, other.pdispVal));
        codes.push_back(write(moment, &date));
        return S_OK;
    };
    const Value filled = create();
    server.before.erase("GetTypeInfo");

    // Three codes also prove that the callback did run; without them the checks on the wrappers
    // would pass with nothing tried.
    CHECK(codes == std::vector{HostErrBadValue, HostErrBadValue, HostErrBadValue});
    CHECK(toCom(probe).pdispVal == probeBefore.pdispVal);
    CHECK(moment.get("Value") != date);
    // The wrapper whose filling was interrupted must still end up with its own object, working and
    // with no failure recorded.
    CHECK(filled.call("Echo", 5) == 5);
    CHECK(FailureOf(filled) == NoFailure);
    CHECK(filled.display().starts_with("< Tamberlo, Fixture.IProbe, "));
}
