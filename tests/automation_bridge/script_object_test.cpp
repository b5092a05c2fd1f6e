#include "tests/automation_bridge/movie.h"

TEST_CASE_FIXTURE(Movie, "a class is named by its ProgID or by its class ID") {
    CHECK(create("Fixture.Probe").call("Echo", 5) == 5);
    CHECK(create("{7A3B0100-5C1D-4E6F-8A90-B1C2D3E4F506}").call("Echo", 5) == 5);
}
