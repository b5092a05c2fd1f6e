#include "automation_bridge/base/error.h"

#include <utility>

#include "host/windows_handle.h"

extern "C" IMAGE_DOS_HEADER __ImageBase;

namespace {

constexpr int BridgeFacility = 0x115;
constexpr int ModuleStringSize = 512;

constexpr std::pair<DWORD, const char*> ExceptionNames[] = {
    {EXCEPTION_ACCESS_VIOLATION, "ACCESS_VIOLATION"},
    {EXCEPTION_ILLEGAL_INSTRUCTION, "ILLEGAL_INSTRUCTION"},
    {EXCEPTION_NONCONTINUABLE_EXCEPTION, "NONCONTINUABLE_EXCEPTION"},
    {EXCEPTION_FLT_DIVIDE_BY_ZERO, "FLT_DIVIDE_BY_ZERO"},
    {EXCEPTION_INT_DIVIDE_BY_ZERO, "INT_DIVIDE_BY_ZERO"},
    {EXCEPTION_STACK_OVERFLOW, "STACK_OVERFLOW"},
};

HMODULE ThisModule() {
    return reinterpret_cast<HMODULE>(&__ImageBase);
}

// Empty when the source has no message for the code.
CXString LookUpMessage(DWORD source, HRESULT code, DWORD_PTR insert = 0) {
    char* message = nullptr;
    const DWORD length = FormatMessageA(source | FORMAT_MESSAGE_ALLOCATE_BUFFER, ThisModule(), code,
                                        LANG_USER_DEFAULT, reinterpret_cast<char*>(&message), 0,
                                        reinterpret_cast<va_list*>(&insert));
    const OwnedLocalMemory owner(message);
    return length > 0 ? CXString(message, length) : CXString();
}

[[noreturn]] void RaiseWithInsert(HRESULT code, DWORD_PTR insert) {
    if (HRESULT_FACILITY(code) != BridgeFacility)
        throw CError(code);
    throw CError(code, LookUpMessage(FORMAT_MESSAGE_FROM_HMODULE | FORMAT_MESSAGE_ARGUMENT_ARRAY,
                                     code, insert));
}

}  // namespace

CError::CError(HRESULT code, CXString text) : code(code), text(std::move(text)) {}

CError::CError(HRESULT code) : CError(code, FormatSystemMessage(code)) {}

CSEException::CSEException(DWORD seCode, const void* address)
    : CError(0, Format("Exception: 0x%08lx\n", reinterpret_cast<ULONG_PTR>(address))) {
    for (const auto& [namedCode, name] : ExceptionNames) {
        if (namedCode == seCode)
            text += name;
    }
}

CXString FormatSystemMessage(HRESULT code) {
    const CXString message =
        LookUpMessage(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, code);
    return message.empty() ? "Operation failed." : message;
}

CXString LoadModuleString(UINT id) {
    char text[ModuleStringSize];
    return CXString(text, LoadStringA(ThisModule(), id, text, ModuleStringSize));
}

void RaiseError(HRESULT code, std::int32_t insert) {
    RaiseWithInsert(code, insert);
}

void RaiseError(HRESULT code, const char* insert) {
    RaiseWithInsert(code, reinterpret_cast<DWORD_PTR>(insert));
}

void RaiseErrorById(UINT stringId) {
    throw CError(stringId, LoadModuleString(stringId));
}

void IssueComError(HRESULT code) {
    throw CError(code);
}

void ThrowLastError() {
    const DWORD code = GetLastError();
    throw CError(code);
}

void ThrowOutOfMemory() {
    throw CError(ERROR_OUTOFMEMORY);
}
