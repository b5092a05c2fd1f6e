/*
 * Answers Lingo's calls, reads and writes of names that belong to a wrapped COM object. Each
 * request looks its name up through the derived class's FindMember, clears the last error, turns
 * Lingo values into VARIANTs and goes through InvokeAndReport to the derived class's Invoke. A
 * false answer means that the name was not served here; a failure of the server is recorded as the
 * wrapper's error and the request still counts as served. A read of the enumerator with one index
 * takes a further step, which replaces the enumerator by one of its elements.
 */
#include "automation_bridge/objects/member_wrapper.h"

#include "automation_bridge/base/inline_array.h"
#include "automation_bridge/lingo/host_text.h"
#include "automation_bridge/objects/dispatch_arguments.h"

namespace {

// Servers differ in which of the two they take a parameterised member for.
constexpr WORD CallOrGet = DISPATCH_METHOD | DISPATCH_PROPERTYGET;

// As many as a read usually has, as in a sheet's Cells[row, column].
constexpr std::size_t UsualIndexes = 2;

// A server may leave the description empty and supply a function that fills it in on demand, so
// that function has to run before the strings are read. A source "Sheet" with the description "Bad
// index" gives "Sheet: Bad index"; without a description, the system's text for a nonzero scode
// stands in.
CXString DescribeException(CExceptionInfo& exception) {
    if (!exception.bstrDescription && exception.pfnDeferredFillIn)
        SeTranslatorGuard([&] { exception.pfnDeferredFillIn(&exception); });
    const CXString source = FromWide(ViewOf(exception.bstrSource));
    CXString description = FromWide(ViewOf(exception.bstrDescription));
    if (description.empty() && exception.scode != 0)
        description = FormatSystemMessage(exception.scode);
    return (source.empty() ? "Wrapped object" : source) + ": " + description;
}

}  // namespace

// Only one underscore goes: "_Name" gives "Name", "__Name" gives "_Name", and "_" alone gives
// nothing. A name without one comes back unchanged.
std::optional<HostSymbol> CMemberWrapper::WithoutUnderscore(HostSymbol name) const {
    const CXString text = LingoSymbolToAnsi(*hostValues, name);
    if (!text.starts_with('_'))
        return name;
    return text.size() > 1 ? AnsiToLingoSymbol(*hostValues, text.substr(1)) : std::nullopt;
}

void CMemberWrapper::AnswerTypeLib(ITypeInfo& type, CRequest& request) {
    ComPtr<ITypeLib> library;
    UINT index = 0;
    if (const HRESULT result =
            CallServer(type, &ITypeInfo::GetContainingTypeLib, library.Receive(), &index);
        FAILED(result))
        throw CError(result, "Failed to get TypeLib");
    // When the call succeeds but hands out no library, the result stays as it was and no error is
    // raised.
    if (library)
        RequireMade(NewTypeLibWrapperValue(*this, library.Get(), request.result, &settings),
                    Sym_TypeLib);
}

void CMemberWrapper::GetPropertyNames(CGrowArray<HostSymbol>& names) const {
    CSmartWrapper::GetPropertyNames(names);
    if (interfaceInfo) {
        for (const HostSymbol name : interfaceInfo->propertyNames)
            names.Append(name);
    }
}

bool CMemberWrapper::CallClassMethod(CRequest& request) {
    // Lingo code that runs meanwhile may attach another object; the entry must outlive that.
    const ComPtr<CInterfaceInfo> keepMembers = interfaceInfo;
    const CMemberEntry* member = FindMember(request.symbol);
    // A readable property is accepted as a method too, since Lingo may write a parameterised
    // property as a call. A member that can only be written is turned down before the last error
    // is cleared.
    if (!member || !(member->invokeKinds & (INVOKE_FUNC | INVOKE_PROPERTYGET)))
        return false;
    const DISPID dispid = member->dispid;
    ClearError();

    CDispatchArguments arguments(*this, *member, request.args);
    CVariant result;
    // Only a successful call writes by-reference arguments back and sets the result. After a
    // failure the method still returns true, because the member exists and the error is already
    // recorded.
    if (InvokeAndReport(dispid, CallOrGet, arguments.Parameters(), &result)) {
        arguments.WriteBack();
        ConvertResult(result, request.result);
    }
    result.Clear();
    arguments.Clear();
    return true;
}

bool CMemberWrapper::GetClassProperty(CRequest& request) {
    const CMemberEntry* member = FindMember(request.symbol);
    // A member that takes parameters is not read without any: the answer is false, and the last
    // error stays as it was.
    if (!member || !(member->invokeKinds & INVOKE_PROPERTYGET) ||
        (request.args.Count() == 0 && member->paramCount > 0))
        return false;
    const DISPID dispid = member->dispid;
    ClearError();

    // The indexes are the arguments of the read, the last one first as DISPPARAMS has them.
    const std::int32_t count = request.args.Count();
    CInlineArray<CVariant, UsualIndexes> indexes(count);
    for (std::int32_t position = 0; position < count; ++position) {
        // For two indexes, the first goes to slot 1 and the second to slot 0.
        if (!LingoToVariant(request.args[position], indexes[count - 1 - position])) {
            SetErrorById(IDS_CANNOT_CONVERT_TO_COM);
            return false;
        }
    }
    // The index of `_NewEnum` is for the enumerator, not for the collection.
    const bool indexesEnumerator = count == 1 && dispid == DISPID_NEWENUM;
    // The server gets the indexes by pointer, so the array must stay alive and uncleared until the
    // invocation is over. For an indexed enumerator it gets no arguments at all.
    const DISPPARAMS parameters =
        count > 0 && !indexesEnumerator
            ? DISPPARAMS{indexes.begin(), nullptr, static_cast<UINT>(count), 0}
            : DISPPARAMS{};

    CVariant result;
    if (InvokeAndReport(dispid, CallOrGet, parameters, &result)) {
        ConvertResult(result, request.result);
        if (indexesEnumerator)
            ReplaceEnumeratorByElement(request);
    }
    result.Clear();
    for (CVariant& index : indexes)
        index.Clear();
    return true;
}

void CMemberWrapper::ReplaceEnumeratorByElement(CRequest& request) {
    // The enumerator is moved out first, which frees the result to receive the element. If no
    // object can be made of it, the result stays void.
    const CValueHolder enumeratorValue = std::move(request.result);
    request.result.SetVoid();
    if (const CXtraObject enumerator(*this, enumeratorValue.Get()); enumerator) {
        ThrowIfHostFailed(
            enumerator.Call(session->GetSymbol(Sym_GetAt), request.args[0].Get(), request.result));
        TakeOverFailure(enumerator);
    }
}

// For a wrapper that Lingo never sees. It has already reported the failure as DebugMode asks.
void CMemberWrapper::TakeOverFailure(const CXtraObject& other) {
    const auto read = [&](SymbolId property) {
        CValueHolder value = NewValue();
        other.GetProp(session->GetSymbol(property), value);
        return value;
    };
    if (read(Sym_Failed).Ref().ToInteger() != 0) {
        // Naming the base class passes by any SetError of a derived class, so the code and text
        // are recorded without being reported a second time.
        CXtraServices::SetError(read(Sym_LastErrorCode).Ref().ToInteger(),
                                read(Sym_LastError).Ref().ToText().c_str());
    }
}

bool CMemberWrapper::SetClassProperty(CRequest& request) {
    // A write with indexes finds no member here and is answered with false.
    const CMemberEntry* member = request.args.Count() == 0 ? FindMember(request.symbol) : nullptr;
    if (!member || !(member->invokeKinds & (INVOKE_PROPERTYPUT | INVOKE_PROPERTYPUTREF)))
        return false;
    const DISPID dispid = member->dispid;
    ClearError();

    CVariant value;
    if (!LingoToVariant(request.value, value))
        RaiseErrorById(IDS_CANNOT_CONVERT_TO_COM);
    // IDispatch expects the new value of a property as a named argument with this DISPID, hence
    // one argument and one name.
    DISPID valueName = DISPID_PROPERTYPUT;
    // An object may be assigned by value or by reference, and both flags let the server take
    // whichever it implements. Other values are only put.
    const WORD flags = DISPATCH_PROPERTYPUT | (value.IsObject() ? DISPATCH_PROPERTYPUTREF : 0);
    InvokeAndReport(dispid, flags, {&value, &valueName, 1, 1}, nullptr);
    value.Clear();
    return true;
}

bool CMemberWrapper::InvokeAndReport(DISPID dispid, WORD flags, DISPPARAMS parameters,
                                     VARIANT* result) {
    CExceptionInfo exception;
    UINT badArgument = static_cast<UINT>(-1);
    const HRESULT outcome = Invoke(dispid, flags, parameters, result, exception, badArgument);
    if (FAILED(outcome))
        ReportInvokeError(outcome, exception);
    return SUCCEEDED(outcome);
}

void CMemberWrapper::ReportInvokeError(HRESULT result, CExceptionInfo& exception) {
    CXString text = "Failed to invoke method or property: ";
    if (result == DISP_E_EXCEPTION) {
        text += DescribeException(exception);
        // DISP_E_EXCEPTION says only that details follow, so the server's own code replaces it. A
        // server fills in either wCode or scode: a wCode of 1004 is recorded as 1004, and a wCode
        // of 0 gives way to scode.
        result = exception.wCode != 0 ? exception.wCode : exception.scode;
    } else {
        text += FormatSystemMessage(result);
    }
    SetError(result, text.c_str());
}
