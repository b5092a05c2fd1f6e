#pragma once

#include <windows.h>

#include <oleauto.h>

#include <string_view>
#include <utility>

#include "automation_bridge/base/error.h"
#include "automation_bridge/base/xstring.h"

// A null BSTR is the empty text.
inline std::wstring_view ViewOf(BSTR text) {
    return {text ? text : L"", SysStringLen(text)};
}

// Owns a BSTR.
class CBString {
public:
    CBString() = default;
    explicit CBString(std::wstring_view wide) : text(SysAllocStringLen(wide.data(), wide.size())) {
        if (!text)
            IssueComError(E_OUTOFMEMORY);
    }
    explicit CBString(std::string_view narrow, UINT codePage = CP_ACP)
        : CBString(ToWide(narrow, codePage)) {}
    CBString(CBString&& other) noexcept : text(other.Detach()) {}
    ~CBString() { FreeBString(); }

    // The bytes as they are; an odd count stays odd.
    static CBString OfBytes(std::string_view bytes) {
        CBString made;
        made.text = SysAllocStringByteLen(bytes.data(), bytes.size());
        if (!made.text)
            IssueComError(E_OUTOFMEMORY);
        return made;
    }
    static CBString Adopt(BSTR owned) {
        CBString adopted;
        adopted.text = owned;
        return adopted;
    }

    BSTR Get() const { return text; }
    CXString ToText(UINT codePage = CP_ACP) const { return FromWide(ViewOf(text), codePage); }

    [[nodiscard]] BSTR Detach() { return std::exchange(text, nullptr); }
    BSTR* Receive() {
        FreeBString();
        return &text;
    }

private:
    void FreeBString() {
        if (text)
            SysFreeString(Detach());
    }

    BSTR text = nullptr;
};
