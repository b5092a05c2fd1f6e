#pragma once

#include <windows.h>

#include <concepts>
#include <cstdint>
#include <optional>

#include "automation_bridge/base/string_ids.h"
#include "automation_bridge/base/xstring.h"

// The bridge's own codes. Their texts are in messages.mc; some take one insert.
constexpr HRESULT ErrServerBusy = 0x81150000;
constexpr HRESULT ErrWrapperNotMade = 0x81150002;   // the name of the kind
constexpr HRESULT ErrKindNotStorable = 0x81150003;  // the HostValueType
constexpr HRESULT ErrUnknownTag = 0x81150004;       // the tag
constexpr HRESULT ErrBadValueBlock = 0x81150005;
constexpr HRESULT ErrTooFewPixels = 0x81150006;
constexpr HRESULT ErrImageUnavailable = 0x81150007;  // the HRESULT
constexpr HRESULT ErrNotABitmap = 0x81150008;
constexpr HRESULT ErrBitmapUnsupported = 0x81150009;

// A failure of the work. It travels up to the nearest entry, which records or shows it.
struct CError {
    CError(HRESULT code, CXString text);
    // With the system's text for the code.
    explicit CError(HRESULT code);

    HRESULT code;  // or a Windows error code
    CXString text;
};

// A structured exception: a fault of the processor, or RaiseException. Its `code` is 0.
struct CSEException : CError {
    CSEException(DWORD seCode, const void* address);
};

// As the system gives it, line break and all; "Operation failed." when it has none.
CXString FormatSystemMessage(HRESULT code);
CXString LoadModuleString(UINT id);

// One of the bridge's own codes gets its text from the module, any other from the system.
[[noreturn]] void RaiseError(HRESULT code, std::int32_t insert = 0);
[[noreturn]] void RaiseError(HRESULT code, const char* insert);
[[noreturn]] void RaiseErrorById(UINT stringId);
[[noreturn]] void IssueComError(HRESULT code);
[[noreturn]] void ThrowLastError();
[[noreturn]] void ThrowOutOfMemory();

// The checks, one for each kind of answer. Each takes exactly its kind, because another would
// convert to it and read inverted: S_OK is false as a bool, and a BOOL's FALSE passes for S_OK.
// An LSTATUS is the same C++ type as an HRESULT, so no parameter can tell those two apart; the one
// file that calls the registry keeps both HRESULT checks from building in it (registry_status.h).

// An HRESULT fails when it is negative: raised with the system's text, or with the text given.
template <std::same_as<HRESULT> Result>
void ThrowIfFailed(Result code) {
    if (FAILED(code))
        IssueComError(code);
}
template <std::same_as<HRESULT> Result>
void ThrowIfFailed(Result code, const char* text) {
    if (FAILED(code))
        throw CError(code, text);
}

// A Windows error code, as the registry answers it, fails when it is not ERROR_SUCCESS.
template <std::same_as<LSTATUS> Status>
void ThrowIfWin32Error(Status status) {
    if (status != ERROR_SUCCESS)
        throw CError(status);
}

// A Win32 BOOL, or a bool of ours that stands for one, fails when false; GetLastError says why.
template <class Answer>
requires std::same_as<Answer, BOOL> || std::same_as<Answer, bool>
void ThrowLastErrorIfFalse(Answer succeeded) {
    if (!succeeded)
        ThrowLastError();
}

// The same for an answer that is empty when the work failed.
template <class Answer>
Answer ThrowLastErrorIfEmpty(std::optional<Answer> answer) {
    ThrowLastErrorIfFalse(answer.has_value());
    return *answer;
}
