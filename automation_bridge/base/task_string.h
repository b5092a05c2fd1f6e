#pragma once

#include <windows.h>

#include <objbase.h>

#include "automation_bridge/base/error.h"
#include "automation_bridge/base/xstring.h"

// Owns a text in COM's task memory.
class CTaskString {
public:
    CTaskString() = default;
    CTaskString(const CTaskString&) = delete;
    CTaskString& operator=(const CTaskString&) = delete;
    ~CTaskString() { CoTaskMemFree(text); }

    CXString ToText() const { return FromWide(text ? text : L""); }
    // For one out-parameter only.
    LPOLESTR* Receive() { return &text; }

private:
    LPOLESTR text = nullptr;
};

// In braces, with capital digits.
inline CXString GuidToText(const GUID& guid) {
    CTaskString text;
    ThrowIfFailed(StringFromCLSID(guid, text.Receive()));
    return text.ToText();
}
