#pragma once

#include <windows.h>

#include <cstdint>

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

inline void ThrowIfFailed(HRESULT code) {
    if (FAILED(code))
        IssueComError(code);
}
