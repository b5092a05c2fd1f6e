// The one rule by which every library owns a Windows handle, seen through a close that only counts.

#include "host/windows_handle.h"

#include "tests/support/test_movie.h"

namespace {

// Keeps the order of the closes as well as their number, which the cases about replacing a handle
// depend on.
std::vector<HANDLE> closed;

// Closes nothing, so the owners can be given made-up handles.
void Count(HANDLE handle) {
    closed.push_back(handle);
}

// As a kind whose maker fails with null, and as one that fails with INVALID_HANDLE_VALUE.
using NullFailing = WindowsHandle<HANDLE, Count>;
using InvalidFailing = WindowsHandle<HANDLE, Count, -1>;

// These never reach Windows. They need only differ from each other, from null and from
// INVALID_HANDLE_VALUE.
const HANDLE First = reinterpret_cast<HANDLE>(0x104);
const HANDLE Second = reinterpret_cast<HANDLE>(0x208);

// doctest builds the fixture anew for each case and for each pass through a subcase, so no test
// sees the closes of another.
struct Counting {
    Counting() { closed.clear(); }
};

}  // namespace

TEST_CASE_FIXTURE(Counting, "an owner given what its kind fails with, or null, owns nothing") {
    // Both ways of asking must agree: a stored INVALID_HANDLE_VALUE has to read as null through
    // Get as well.
    const auto ownsNothing = [](const auto& owner) { return !owner && owner.Get() == nullptr; };
    CHECK(ownsNothing(NullFailing(nullptr)));
    CHECK(ownsNothing(InvalidFailing(INVALID_HANDLE_VALUE)));
    CHECK(ownsNothing(InvalidFailing(nullptr)));
    CHECK(ownsNothing(NullFailing()));
    // The owners above were temporaries and have already gone, so a close of a failed handle would
    // show by now.
    CHECK(closed.empty());
    // The kinds that fail with INVALID_HANDLE_VALUE.
    CHECK(ownsNothing(OwnedFileHandle(INVALID_HANDLE_VALUE)));
    CHECK(ownsNothing(OwnedFileSearch(INVALID_HANDLE_VALUE)));
}

TEST_CASE_FIXTURE(Counting, "a handle is closed once, whichever way it leaves its owner") {
    SUBCASE("the owner goes") {
        { const InvalidFailing owner(First); }
        CHECK(closed == std::vector{First});
    }
    SUBCASE("a move hands it on, and only the last owner closes it") {
        InvalidFailing source(First);
        {
            const InvalidFailing moved(std::move(source));
            CHECK(!source);
            CHECK(source.Get() == nullptr);
            CHECK(moved.Get() == First);
        }
        CHECK(closed == std::vector{First});
    }
    SUBCASE("a move over another closes the other first") {
        InvalidFailing source(First);
        {
            InvalidFailing target(Second);
            target = std::move(source);
            // Looked at while the target still lives: the handle it held goes at the assignment,
            // not at the end of the scope.
            CHECK(closed == std::vector{Second});
            CHECK(!source);
        }
        CHECK(closed == std::vector{Second, First});
    }
    SUBCASE("a move onto itself keeps it") {
        InvalidFailing owner(First);
        auto& same = owner;
        // An assignment that closed its own handle before taking over the source's would leave the
        // owner with a closed one.
        owner = std::move(same);
        CHECK(owner.Get() == First);
        CHECK(closed.empty());
    }
    SUBCASE("Reset closes the old one, and an empty Reset leaves nothing for the end") {
        {
            InvalidFailing owner(First);
            owner.Reset(Second);
            CHECK(closed == std::vector{First});
            owner.Reset();
            CHECK(!owner);
            // The second empty Reset must find nothing to close; otherwise Second would be listed
            // twice below.
            owner.Reset();
        }
        CHECK(closed == std::vector{First, Second});
    }
    SUBCASE("Reset to a failed open leaves the owner empty") {
        InvalidFailing owner(First);
        owner.Reset(INVALID_HANDLE_VALUE);
        CHECK(!owner);
        CHECK(closed == std::vector{First});
    }
    SUBCASE("Reset to the handle that is owned keeps it") {
        {
            NullFailing owner(First);
            // Closing the old handle here would leave the owner holding a dead one, to be closed
            // again when it goes.
            owner.Reset(First);
            CHECK(owner.Get() == First);
            CHECK(closed.empty());
        }
        CHECK(closed == std::vector{First});
    }
    SUBCASE("Release hands it out unclosed") {
        HANDLE released = nullptr;
        {
            InvalidFailing owner(First);
            // From here the caller has to close the handle; the owner's end must leave it alone.
            released = owner.Release();
            CHECK(!owner);
        }
        CHECK(released == First);
        CHECK(closed.empty());
    }
}
