#include "automation_bridge/lingo/value_ref.h"

#include "automation_bridge/base/error.h"
#include "automation_bridge/lingo/host_text.h"

CXString CValueRef::ToText() const {
    return FromLingoText(UpToFirstZero(CRawText(*this).View()));
}

CRawText::CRawText(const CValueRef& string) : value(string.value) {
    const std::int32_t length = string.TextLength();
    if (length <= 0)
        return;
    if (const HRESULT result = borrowed.Borrow(*string.values, value); result != S_OK)
        RaiseError(result);
    view = {borrowed.Get(), static_cast<std::size_t>(length)};
}
