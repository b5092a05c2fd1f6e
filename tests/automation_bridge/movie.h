#pragma once

#include <string>
#include <vector>

#include "tests/automation_bridge/fixture/server.h"
#include "tests/automation_bridge/fixture/variant.h"
#include "tests/support/test_movie.h"

using namespace fixture;

// The fixture server, as no other test has left it. The test fails if one of the server's objects,
// or a reference to one of its types, outlives it.
class WatchedServer {
public:
    WatchedServer();
    WatchedServer(const WatchedServer&) = delete;
    WatchedServer& operator=(const WatchedServer&) = delete;
    ~WatchedServer();

    // From now on the operation fails with the code.
    void fail(const std::string& operation, HRESULT code) const;
    // The operations since the last look, as in "Reset, Skip 1, Next".
    std::string takeOperations() const;
    // The file that holds the type library.
    static std::string serverFile();

    Server& server = *FixtureServer();

private:
    int objectsBefore;
    ULONG typeReferencesBefore;
};

// A movie with Tamberlo, and with the classes of fixture.idl as "Fixture.Probe", "Fixture.Untyped"
// and "Fixture.Counter".
class Movie : public WatchedServer, public TestMovie {
public:
    explicit Movie(Profile hostProfile = {}) : TestMovie("Tamberlo", std::move(hostProfile)) {}
    ~Movie();

    // CreateObject, which must succeed.
    Value create(const std::string& progId = "Fixture.Probe") const;

    // The VARIANT that a server receives for the value, or an empty one when it is not called.
    // The conversion is that of `probe`, or of a new Probe.
    Variant toCom(const Value& value, Value probe = {}) const;
    // What Lingo receives when a server returns exactly this VARIANT.
    Value fromCom(Variant variant, Value probe = {}) const;

    // Fails the test if running the statement over and over uses up blocks of any heap, as a leaked
    // BSTR, SAFEARRAY, global block or C++ object does.
    void checkLeavesNothing(const std::function<void()>& statement);

    const Value tamberlo = xtra("Tamberlo");
};

// LastErrorCode and LastError of a wrapper that has failed.
struct Failure {
    std::int32_t code;
    std::string text;

    bool operator==(const Failure&) const = default;
};
std::ostream& operator<<(std::ostream& out, const Failure& failure);

inline const Failure NoFailure{0, ""};
inline const Failure CannotConvertToLingo{1021, "Cannot convert COM value to Lingo value."};
inline const Failure CannotConvertToCom{1022, "Cannot convert Lingo value to COM value."};

// What the wrapper has recorded. Checks that `Failed` and `Succeeded` agree with it.
Failure FailureOf(const Value& wrapper);
// The code with this system's text for it.
Failure SystemFailure(HRESULT code);
// Whether the failure is a structured exception of that name, at whichever address.
bool IsCrash(const Failure& failure, std::string_view name);

// An instance of a parent script that stands for a variable: its `Value` goes by reference.
Value Variable(Value content);
// A property list whose keys are symbols.
Value Named(const std::vector<std::pair<Name, Value>>& arguments);

// What AddRef and Release leave the count at.
ULONG ReferencesTo(IUnknown& object);
// Whether `dbxPropList` gives the two names of every wrapper, and then exactly these.
bool ListsProperties(const Value& wrapper, const std::vector<Name>& own);
