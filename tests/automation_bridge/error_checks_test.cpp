// The bridge's checks of a failure, without a host. Each takes only its own kind of answer: any
// other would convert to it and read inverted, so a mistaken call does not build.

#include <optional>

#include "automation_bridge/base/error.h"
#include "host/boundary.h"
#include "tests/support/test_movie.h"

namespace {

template <class Answer>
concept CheckedAsHresult = requires(Answer answer) {
    ThrowIfFailed(answer);
};
template <class Answer>
concept CheckedAsHresultWithText = requires(Answer answer) {
    ThrowIfFailed(answer, "");
};
template <class Answer>
concept CheckedAsWin32Error = requires(Answer answer) {
    ThrowIfWin32Error(answer);
};
template <class Answer>
concept CheckedAsWin32Bool = requires(Answer answer) {
    ThrowLastErrorIfFalse(answer);
};
template <class Answer>
concept CheckedAsWin32Answer = requires(Answer answer) {
    ThrowLastErrorIfEmpty(answer);
};
template <class Answer>
concept CheckedAsHostResult = requires(Answer answer) {
    ThrowIfHostFailed(answer);
};

static_assert(CheckedAsHresult<HRESULT> && !CheckedAsHresult<bool> && !CheckedAsHresult<BOOL> &&
              !CheckedAsHresult<DWORD> && !CheckedAsHresult<int>);
static_assert(CheckedAsHresultWithText<HRESULT> && !CheckedAsHresultWithText<bool> &&
              !CheckedAsHresultWithText<BOOL>);
static_assert(CheckedAsWin32Error<LSTATUS> && !CheckedAsWin32Error<bool> &&
              !CheckedAsWin32Error<BOOL> && !CheckedAsWin32Error<DWORD>);
static_assert(CheckedAsWin32Bool<BOOL> && CheckedAsWin32Bool<bool> &&
              !CheckedAsWin32Bool<HRESULT> && !CheckedAsWin32Bool<DWORD> &&
              !CheckedAsWin32Bool<HANDLE> && !CheckedAsWin32Bool<std::optional<DWORD>>);
static_assert(CheckedAsWin32Answer<std::optional<DWORD>> && !CheckedAsWin32Answer<BOOL> &&
              !CheckedAsWin32Answer<HRESULT>);
static_assert(CheckedAsHostResult<HRESULT> && !CheckedAsHostResult<bool> &&
              !CheckedAsHostResult<BOOL>);
// No parameter can tell these two apart; the file that calls the registry deletes both HRESULT
// checks within itself instead.
static_assert(std::same_as<HRESULT, LSTATUS>);

template <class Check>
std::optional<HRESULT> CodeRaisedBy(Check check) {
    try {
        check();
        return std::nullopt;
    } catch (const CError& error) {
        return error.code;
    }
}

}  // namespace

TEST_CASE("each check fails by its own kind's rule, and raises the code it was given") {
    // A positive HRESULT is a success; a positive Windows error code is a failure.
    CHECK(CodeRaisedBy([] { ThrowIfFailed(S_FALSE); }) == std::nullopt);
    CHECK(CodeRaisedBy([] { ThrowIfFailed(E_ACCESSDENIED); }) == E_ACCESSDENIED);
    CHECK(CodeRaisedBy([] { ThrowIfWin32Error(LSTATUS{ERROR_SUCCESS}); }) == std::nullopt);
    CHECK(CodeRaisedBy([] { ThrowIfWin32Error(LSTATUS{ERROR_FILE_NOT_FOUND}); }) ==
          ERROR_FILE_NOT_FOUND);

    SetLastError(ERROR_SHARING_VIOLATION);
    CHECK(CodeRaisedBy([] { ThrowLastErrorIfFalse(TRUE); }) == std::nullopt);
    CHECK(CodeRaisedBy([] { ThrowLastErrorIfFalse(FALSE); }) == ERROR_SHARING_VIOLATION);
    CHECK(CodeRaisedBy([] { ThrowLastErrorIfEmpty(std::optional<DWORD>()); }) ==
          ERROR_SHARING_VIOLATION);
    CHECK(ThrowLastErrorIfEmpty(std::optional<DWORD>(7)) == 7);

    try {
        ThrowIfFailed(E_FAIL, "Failed to connect");
        FAIL("nothing raised");
    } catch (const CError& error) {
        CHECK(error.code == E_FAIL);
        CHECK(error.text == "Failed to connect");
    }
}
