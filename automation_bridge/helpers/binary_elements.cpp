// The Binary wrapper's size, and its bytes and 16-bit units by index.

#include <algorithm>
#include <cstring>

#include "automation_bridge/helpers/binary_wrapper.h"

namespace {

// The bytes of one element of an indexed property; 0 for any other name.
std::int32_t ElementSize(SymbolId property) {
    switch (property) {
    case Sym_Byte:
    case Sym_SignedByte:
    case Sym_UnsignedByte:
    case Sym_Char:
        return sizeof(char);
    case Sym_WideChar:
        return sizeof(wchar_t);
    default:
        return 0;
    }
}

// Unsigned, even for `SignedByte`.
std::int32_t NumberIn(std::string_view element) {
    std::int32_t number = 0;
    std::memcpy(&number, element.data(), element.size());
    return number;
}

// The low bits of an integer, or a string of exactly one byte.
char ExpectByte(const CValueRef& value) {
    if (value.Is(HostValueString) && value.TextLength() == 1)
        return CRawText(value).View().front();
    return static_cast<char>(value.ExpectInteger());
}

}  // namespace

std::optional<std::int32_t> CBinaryWrapper::CountItems(SymbolId property) {
    const std::int32_t size = ElementSize(property);
    return size > 0 ? std::optional(buffer.GetSize() / size) : std::nullopt;
}

std::int32_t CBinaryWrapper::ExpectOffset(const CValueRef& index, std::int32_t elementSize) const {
    return (index.ExpectIntegerIn(1, buffer.GetSize() / elementSize) - 1) * elementSize;
}

bool CBinaryWrapper::GetElements(CRequest& request) {
    const CArguments& indexes = request.args;
    if (indexes.Count() > 2)
        return false;
    // Bad indexes fail the statement whatever the name, and any name may have a range.
    const bool isRange = indexes.Count() == 2;
    const CValueRef last = indexes[isRange ? 1 : 0];
    ExpectOffset(indexes[0]);
    ExpectOffset(last);
    const std::int32_t size = ElementSize(request.name);
    if (size == 0)
        return isRange;
    const std::int32_t start = ExpectOffset(indexes[0], size);
    const std::int32_t end = ExpectOffset(last, size) + size;
    ClearError();

    const std::string_view bytes = buffer.View().substr(start, std::max(end - start, 0));
    if (request.name == Sym_Char)
        request.result.SetTextRaw(*hostHandles, isRange ? bytes : UpToFirstZero(bytes));
    else if (!isRange)
        request.result.SetInteger(NumberIn(bytes));
    else if (!NewBinaryWrapperValue(*this, bytes, contentsType, request.result, &settings))
        throw HostFailure{HostErrException};
    return true;
}

bool CBinaryWrapper::SetElement(CRequest& request) {
    if (request.args.Count() > 1)
        return false;
    ExpectOffset(request.args[0]);
    const std::int32_t size = ElementSize(request.name);
    if (size == 0)
        return false;
    const std::int32_t offset = ExpectOffset(request.args[0], size);
    ClearError();

    const std::int32_t number =
        size == 1 ? ExpectByte(request.value) : request.value.ExpectInteger();
    std::memcpy(&buffer[offset], &number, size);
    return true;
}

void CBinaryWrapper::Clear(CRequest& request) {
    request.args.ExpectCount(0);
    buffer.RemoveAll();
}

void CBinaryWrapper::Resize(CRequest& request) {
    request.args.ExpectCount(1);
    buffer.SetSize(request.args[0].ExpectIntegerIn(0));
}

void CBinaryWrapper::Allocate(CRequest& request) {
    request.args.ExpectCount(1);
    const std::int32_t size = request.args[0].ExpectIntegerIn(0);
    buffer.RemoveAll();
    buffer.SetSize(size);
}

void CBinaryWrapper::Count(CRequest& request) {
    request.result.SetInteger(buffer.GetSize());
}

void CBinaryWrapper::GetAt(CRequest& request) {
    request.args.ExpectCount(1);
    request.result.SetInteger(NumberIn(buffer.View().substr(ExpectOffset(request.args[0]), 1)));
}

void CBinaryWrapper::SetAt(CRequest& request) {
    request.args.ExpectCount(2);
    const std::int32_t offset = ExpectOffset(request.args[0]);
    buffer[offset] = ExpectByte(request.args[1]);
}
