// The host's entries into a wrapper, and the members that all kinds have.

#include "automation_bridge/wrapper/smart_wrapper.h"

#include "automation_bridge/base/global_memory.h"
#include "automation_bridge/base/guards.h"
#include "automation_bridge/lingo/host_text.h"
#include "automation_bridge/lingo/list_ref.h"
#include "automation_bridge/lingo/xtra_object.h"
#include "automation_bridge/wrapper/help_text.h"
#include "automation_bridge/wrapper/payload_gate.h"

// The settings start as a copy of the session's defaults, so a later write to DebugMode or
// CodePage changes this wrapper alone. `session` must stay declared before `settings` in the
// class, because members are initialized in that order and the defaults are read through it.
CSmartWrapper::CSmartWrapper(InstanceHeader& instance)
    : CValueObjectBase(instance),
      session(CComSession::GetSession(this)),
      settings{session->defaultDebugMode, session->defaultCodePage,
               session->defaultUnicodeAsBinaryMode} {
    hostColors.QueryFrom(hostCallback);
    // The gate compares addresses. Here and in SetCommonProperty it gets the address of the
    // CSmartWrapper part, so the two match whatever class derives from it.
    CPayloadGate::Claim(this);
}

// Keeps exceptions from reaching the host. Only HostFailure turns into a failing code; after a
// recorded error the caller gets S_OK, and must have a usable result ready for that case.
template <class Work>
HRESULT CSmartWrapper::Guarded(Work work) {
    try {
        return NewHandlerGuard([&] { return SeTranslatorGuard(work); });
    } catch (const HostFailure& failure) {
        return failure.code;
    } catch (const CError& error) {
        // This is the wrapper's own SetError, so the error is also reported as DebugMode asks,
        // before the host gets its answer.
        SetError(error.code, error.text.c_str());
    } catch (...) {
        SetErrorText("Unexpected exception.");
    }
    return S_OK;
}

// Both forms of the name are kept: the steps compare `name`, the session's id for it, while
// `symbol` is the host's own.
CRequest CSmartWrapper::NewRequest(HostSymbol symbol, const CArguments& args, const HostValue* self,
                                   const HostValue& value) const {
    CRequest request{symbol,      session->Identify(symbol),
                     args,        Read(self ? *self : VoidValue),
                     Read(value), NewValue()};
    request.result.SetVoid();
    return request;
}

// The class step runs only if the common step returns false, so a common name hides the same name
// in a kind. `unknownName` is returned only when both decline. The steps are pointers to virtual
// methods, so a kind's override is the one that runs.
HRESULT CSmartWrapper::Serve(CRequest& request, Step commonStep, Step classStep,
                             HRESULT unknownName) {
    return Guarded([&] {
        return (this->*commonStep)(request) || (this->*classStep)(request) ? S_OK : unknownName;
    });
}

HRESULT CSmartWrapper::GetProp(const HostValue* self, HostSymbol property,
                               std::span<const HostValue> indexes, HostValue& result) {
    CRequest request = NewRequest(property, {*hostValues, indexes}, self);
    const HRESULT code = Serve(request, &CSmartWrapper::GetCommonProperty,
                               &CSmartWrapper::GetClassProperty, HostErrPropertyNotFound);
    result = request.result.Detach();
    return code;
}

HRESULT CSmartWrapper::SetProp(HostSymbol property, std::span<const HostValue> indexes,
                               const HostValue& value) {
    CRequest request = NewRequest(property, {*hostValues, indexes}, nullptr, value);
    return Serve(request, &CSmartWrapper::SetCommonProperty, &CSmartWrapper::SetClassProperty,
                 HostErrPropertyNotFound);
}

// The first argument from the host is taken as the object that the method was called on. A call
// without arguments gets a void `self`.
HRESULT CSmartWrapper::Call(CallInfo& call) {
    CRequest request =
        NewRequest(call.selector, {*hostValues, call}, call.argCount > 0 ? call.args : nullptr);
    const HRESULT code = Serve(request, &CSmartWrapper::CallCommonMethod,
                               &CSmartWrapper::CallClassMethod, HostErrMethodNotFound);
    call.result = request.result.Detach();
    return code;
}

HRESULT CSmartWrapper::GetItem(HostSymbol property, std::int32_t& count) {
    // Set before the work, since an error that Guarded records still returns S_OK, and the count
    // must then be 0 rather than undefined.
    count = 0;
    return Guarded([&] {
        const std::optional known = CountItems(session->Identify(property));
        count = known ? *known : CountItemsByReading(property);
        return S_OK;
    });
}

// Reads the property and counts what comes back: a list by its length, an object by its #count. A
// number or a string has no count and fails. So does a read that recorded an error: GetProp then
// returns S_OK with a void value, which is neither list nor object.
std::int32_t CSmartWrapper::CountItemsByReading(HostSymbol property) {
    // Reading `DataAsVariant` would hand out a block that nobody takes over.
    CValueHolder value = NewValue();
    if (session->Identify(property) == Sym_DataAsVariant ||
        GetProp(nullptr, property, {}, *value.Receive()) != S_OK)
        throw HostFailure{HostErrPropertyNotFound};

    const HostValueType kind = value.Ref().KindOf();
    if (kind == HostValueList || kind == HostValuePropList)
        return CListRef(*this, value.Get()).Count();

    const bool mayBeWrapper =
        kind == HostValueObjectLike || kind == HostValueObject || kind == HostValueImage;
    CValueHolder count = NewValue();
    if (!mayBeWrapper ||
        CXtraObject(*this, value.Get()).GetProp(session->GetSymbol(Sym_Count), count) != S_OK)
        throw HostFailure{HostErrPropertyNotFound};
    return count.Ref().ExpectInteger();
}

// Showing a wrapper never fails the statement. If GetDisplayText raises, the error is recorded and
// the general text set beforehand is used; if even that text cannot be made into a Lingo string,
// the result is void.
HRESULT CSmartWrapper::GetStringValue(HostValue& result) {
    CXString text = "<Tamberlo smart wrapper>";
    CValueHolder string = NewValue();
    string.SetVoid();
    Guarded([&] {
        text = GetDisplayText();
        return S_OK;
    });
    IgnoringErrors([&] { string.SetText(text); });
    result = string.Detach();
    return S_OK;
}

HRESULT CSmartWrapper::GetIlk(HostSymbol& ilk) {
    ilk = session->GetSymbol(GetIlkSymbol());
    return S_OK;
}

// The error is stored first, so that a handler called from here can already read it from the
// wrapper.
void CSmartWrapper::SetError(std::int32_t code, const char* text) {
    CXtraServices::SetError(code, text);
    if (settings.debugMode == DebugSilent)
        return;

    // A handler that uses this wrapper changes LastError.
    const CXString message = LastError;
    bool handled = false;
    if (settings.debugMode == DebugHandler) {
        // If the call raises, `handled` stays false and the message goes to the Message window
        // instead. The report of one error thus cannot raise a second one.
        IgnoringErrors([&] {
            CValueHolder textValue = NewValue();
            CValueHolder codeValue = NewValue();
            textValue.SetText(message);
            codeValue.SetInteger(code);
            handled = InvokeHandler(session->GetSymbol(Sym_Tamberlo_DebugEvent),
                                    {textValue.Get(), codeValue.Get()});
        });
    }
    if (!handled)
        WriteLine("Tamberlo: " + message);
}

// The Message window takes a backslash for an escape.
void CSmartWrapper::WriteLine(std::string_view line) const {
    std::wstring escaped;
    // Wide characters are compared because in some double-byte code pages the second byte of a
    // character has the value of a backslash, and doubling that byte would break the character.
    // The path C:\a is written as C:\\a.
    for (const wchar_t character : ToWide(line))
        escaped.append(character == L'\\' ? 2 : 1, character);
    WriteMessage(FromWide(escaped) + '\r');
}

// These are the names that ListProperties shows. Others, such as Failed or LastError, can be read
// but are not listed.
void CSmartWrapper::GetPropertyNames(CGrowArray<HostSymbol>& names) const {
    AppendNames(names, {Sym_DebugMode, Sym_CodePage});
}

void CSmartWrapper::AppendNames(CGrowArray<HostSymbol>& names,
                                std::initializer_list<SymbolId> ids) const {
    for (const SymbolId id : ids)
        names.Append(session->GetSymbol(id));
}

CXString CSmartWrapper::DisplayText(const CXString& details) {
    return "< Tamberlo, " + details + " >";
}

CXString CSmartWrapper::DescribeReference(IUnknown* object) {
    return Format("0x%08X, (%ld)", reinterpret_cast<UINT_PTR>(object),
                  static_cast<long>(GetRefCount(object)));
}

void CSmartWrapper::AnswerHelp(CRequest& request, const CXString& header,
                               std::string_view members) {
    request.args.ExpectCount(0);
    request.result.SetTextRaw(Concatenate(header, members, ErrorPropertiesHelp).c_str());
}

void CSmartWrapper::RequireMade(bool isMade, SymbolId kind) {
    if (!isMade)
        RaiseError(ErrWrapperNotMade, CComSession::GetSymbolName(kind));
}

SymbolId CSmartWrapper::ExpectName(const CValueRef& value) const {
    // The kind is checked before the symbol is looked up, so a string with the right letters is
    // refused as well.
    return session->Identify(value.Expect(HostValueSymbol, HostErrSymbolExpected).ToSymbol());
}

bool CSmartWrapper::CallCommonMethod(CRequest& request) {
    // Lingo offers its own `return` and kind tests to an object first. They must not reach COM.
    static constexpr Member<CSmartWrapper> Methods[] = {
        {Sym_String, &CSmartWrapper::String},
        {Sym_Put, &CSmartWrapper::Put},
        {Sym_dbxPropList, &CSmartWrapper::ListProperties},
        {Sym_Return, &CSmartWrapper::Refuse},
        {Sym_voidP, &CSmartWrapper::Refuse},
        {Sym_integerP, &CSmartWrapper::Refuse},
        {Sym_stringP, &CSmartWrapper::Refuse},
        {Sym_objectP, &CSmartWrapper::Refuse},
    };
    // Showing a wrapper does not clear the last error. After a failed call a script can `put` the
    // wrapper and still read Failed and LastError.
    return RunKeepingError(Methods, request);
}

// GetStringValue deals with its own errors, so this method answers even when the display text
// cannot be made.
void CSmartWrapper::String(CRequest& request) {
    GetStringValue(*request.result.Receive());
}

// Unlike String, this has no general text to fall back on: if GetDisplayText raises, the error is
// recorded and no line is written.
void CSmartWrapper::Put(CRequest&) {
    WriteLine("--\"" + GetDisplayText() + '"');
}

// The throw ends the request at once. A mere false would pass the name on to the class step. The
// host gets the same code as for a method that nobody knows.
void CSmartWrapper::Refuse(CRequest&) {
    throw HostFailure{HostErrMethodNotFound};
}

// The names are gathered through the virtual GetPropertyNames, so a kind's additions appear here
// without a change to this method.
void CSmartWrapper::ListProperties(CRequest& request) {
    CGrowArray<HostSymbol> names;
    GetPropertyNames(names);
    const CListRef list = CListRef::NewList(*this, request.result);
    CValueHolder item = NewValue();
    for (const HostSymbol name : names) {
        item.SetSymbol(name);
        list.Append(item);
    }
}

void CSmartWrapper::GetEnum(CRequest& request) {
    request.args.ExpectCount(1);
    const CValueRef name = request.args[0];
    // A string may have no matching symbol. That ends like a symbol without a constant, in
    // HostErrGeneric, while a value of any other kind fails with HostErrSymbolExpected.
    const std::optional symbol =
        name.Is(HostValueString) ? AnsiToLingoSymbol(*hostValues, name.ToText())
                                 : name.Expect(HostValueSymbol, HostErrSymbolExpected).ToSymbol();
    const CVariant* constant = symbol ? session->FindNamedConstant(*symbol) : nullptr;
    if (!constant)
        throw HostFailure{HostErrGeneric};
    VariantToLingo(CVariant::CopyOf(*constant), request.result);
}

bool CSmartWrapper::GetCommonProperty(CRequest& request) {
    // No common property takes an index. A read such as codePage[1] is left to the class step,
    // which may know the name as an indexed property.
    if (request.args.Count() != 0)
        return false;
    CValueHolder& result = request.result;
    switch (request.name) {
    case Sym_ilk:
        result.SetSymbol(session->GetSymbol(GetIlkSymbol()));
        return true;
    case Sym_DebugMode:
        result.SetInteger(settings.debugMode);
        return true;
    case Sym_CodePage:
        result.SetInteger(settings.codePage);
        return true;
    case Sym_UnicodeAsBinaryMode:
        result.SetInteger(settings.unicodeAsBinaryMode);
        return true;
    case Sym_Failed:
        result.SetInteger(Failed);
        return true;
    case Sym_Succeeded:
        result.SetInteger(!Failed);
        return true;
    case Sym_LastError:
        result.SetText(LastError);
        return true;
    case Sym_LastErrorCode:
        result.SetInteger(LastErrorCode);
        return true;
    case Sym_DataAsVariant:
        result.SetInteger(DataAsVariant());
        return true;
    case Sym_Ref:
        // Gives back the object that the read was made on. Where the read has no `self`, as in
        // CountItemsByReading, the answer is void.
        result.Share(request.self.Get());
        return true;
    default:
        return false;
    }
}

// A global memory handle, or 0. Whoever reads it takes over the block and the VARIANT in it.
std::int32_t CSmartWrapper::DataAsVariant() {
    // The content is fetched before the block is allocated, so nothing has to be undone if
    // GetVariant raises. It leaves its owner only once there is a locked place for it; on the way
    // out with 0 it is still released.
    CVariant content = GetVariant();
    CGlobalMemory block = CGlobalMemory::Alloc(sizeof(VARIANT));
    auto* stored = static_cast<VARIANT*>(block.Lock());
    if (!stored)
        return 0;
    *stored = content.Detach();
    return reinterpret_cast<std::intptr_t>(block.Detach());
}

std::optional<CVariant> CSmartWrapper::VariantOfWrapper(const CValueRef& value) const {
    CValueHolder answer = NewValue();
    if (CXtraObject(*this, value.Get()).GetProp(session->GetSymbol(Sym_DataAsVariant), answer) !=
        S_OK)
        return std::nullopt;
    const auto handle = reinterpret_cast<HGLOBAL>(answer.Ref().ToInteger());
    // DataAsVariant answers 0 when it has no block to give. An answer that is 0, or whose block is
    // too small for a VARIANT, counts as no content, and the block is not taken over.
    if (!handle || GlobalSize(handle) < sizeof(VARIANT))
        return std::nullopt;
    // From here on the block belongs to this method, which ends what DataAsVariant began.
    CGlobalMemory block(handle);
    const auto* stored = static_cast<const VARIANT*>(block.Lock());
    // The VARIANT is adopted, not copied, because DataAsVariant gave up its ownership when it
    // stored it. Freeing the block releases only the memory, not the string or object that the
    // VARIANT refers to.
    return stored ? std::optional(CVariant::Adopt(*stored)) : std::nullopt;
}

// The counterpart of GetCommonProperty for writes. Names that are read only, such as Failed, fall
// to the default and go on to the class step.
bool CSmartWrapper::SetCommonProperty(CRequest& request) {
    switch (request.name) {
    case Sym_DataAsPointer:
        // The check comes before the integer is taken for an address. Outside the gate the
        // statement fails, instead of an error being recorded.
        if (!CPayloadGate::Admits(this))
            throw HostFailure{HostErrBadValue};
        Attach(reinterpret_cast<void*>(request.value.ToInteger()));
        return true;
    case Sym_DebugMode:
        // Any integer is accepted. SetError treats each one other than DebugSilent and
        // DebugHandler as a wish for the Message window.
        settings.debugMode = request.value.ToInteger();
        return true;
    case Sym_CodePage:
        settings.codePage = request.value.ToInteger();
        return true;
    case Sym_UnicodeAsBinaryMode:
        // Every number but 0 counts as true, so after a write of 5 the property reads 1.
        settings.unicodeAsBinaryMode = request.value.ToInteger() != 0;
        return true;
    default:
        return false;
    }
}
