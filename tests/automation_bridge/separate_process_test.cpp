// The fixture's objects behind COM's proxies.

#include "tests/automation_bridge/listener.h"
#include "tests/automation_bridge/server_process.h"
#include "tests/support/import_patch.h"

namespace {

// The process comes first, so that it counts its objects after the movie has let go of them.
struct RemoteMovie : ServerProcess, Movie {
    const Value probe = create(classId);
};

}  // namespace

TEST_CASE_FIXTURE(RemoteMovie, "calls, references, errors and events cross to another process") {
    CHECK(probe.get("ProcessId") == processId);
    CHECK(probe.get("InterfaceName") == "Fixture.IProbe");
    CHECK(probe.call("Echo", List("Grüße", List(2.5), Symbol("shadeGrey"))) ==
          List("Grüße", List(2.5), 7));
    CHECK(probe.get("_NewEnum", {2}) == 20);

    const Value number = Variable(5);
    const Value named = Named({{"Any", 1}, {"Text", "a"}});
    probe.call("Amend", number, named);
    CHECK(List(number.get("Value"), named[1], named[2]) == List(2.5, "1!", "a!"));

    probe.call("Raise", E_ABORT, "Far", "It broke.");
    CHECK(FailureOf(probe) ==
          Failure{E_ABORT, "Failed to invoke method or property: Far: It broke."});

    const Listener listener;
    listener.on("Change", [](const Value& arguments) { arguments.set("Cancel", 1); });
    probe.set("EventsHandler", listener.object);
    CHECK(FailureOf(probe) == NoFailure);
    CHECK(probe.call("FireChange", "from afar") == 1);
    CHECK(listener.takeEvents() == List(Heard("Change", {{"Text", "from afar"}, {"Cancel", 1}})));
}

TEST_CASE_FIXTURE(RemoteMovie, "the death of a server's process is a failure like any other") {
    Kill();
    CHECK(probe.call("Echo", "text").isVoid());
    CHECK(probe.get("Failed") == 1);
}

// Windows would otherwise keep the sink until COM ends. Wine lets it go by itself.
TEST_CASE_FIXTURE(RemoteMovie, "a wrapper that goes disconnects its sink from COM") {
    int disconnections = 0;
    const auto counting = PATCH_IMPORT(library.Module(), CoDisconnectObject, [&](auto... args) {
        ++disconnections;
        return CoDisconnectObject(args...);
    });
    probe.call("Echo", probe).set("EventsHandler", ScriptObject());
    CHECK(disconnections == 1);
}
