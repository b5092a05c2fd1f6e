// The frame that the help texts of all helper wrappers share.

#include "tests/automation_bridge/helper_movie.h"

TEST_CASE_FIXTURE(HelperMovie, "every helper has a help text under its own title") {
    const std::pair<const char*, std::string> titles[] = {
        {"Date", "Date/Time"},       {"Binary", "Binary"}, {"Image", "Image"},
        {"RegistryKey", "Registry"}, {"System", "System"}, {"TypeLib", "Type Library"}};
    for (const auto& [kind, title] : titles) {
        CAPTURE(title);
        const Value helper = wrapper(kind);
        const std::string help = helper.call("Interface").text();
        CHECK(help.starts_with("-- Tamberlo " + title + " Wrapper instance\n"));
        CHECK(help.find("\n\n-- Supported methods:\n") != std::string::npos);
        CHECK(help.ends_with("will be output right into Messages window\n"));
        CheckRefusals(helper, {{"Interface", {1}, HostErrArgCount}});
    }
}
