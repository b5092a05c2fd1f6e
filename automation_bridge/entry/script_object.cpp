#include "automation_bridge/entry/script_object.h"

#include <ole2.h>

#include "automation_bridge/entry/activation.h"
#include "automation_bridge/wrapper/wrapper_factory.h"
#include "host/method_table.h"

struct CScriptObject::Table {
    static constexpr MethodLine<void (CScriptObject::*)(MethodCall&)> Lines[] = {
        {"xtra Tamberlo"},
        {"-- Tamberlo (COM Automation for Director)"},
        {"-- "},
        {"new object me, string progId -- Same as CreateObject,", &CScriptObject::New},
        {"+Init object me, * -- initializes COM. Returns true if successfull",
         &CScriptObject::Init},
        {"+CreateObject object me, string progId, * -- creates an instance of the object",
         &CScriptObject::CreateObject},
        {"+GetObject object me, String progId -- gets an active instance of the object if any",
         &CScriptObject::GetObject},
        {"+GetObject2 object me, String path, String progId -- gets an active instance of the object if any",
         &CScriptObject::GetObject2},
        {"-- Example:"},
        {R"(-- tmb = xtra("Tamberlo"))"},
        {R"(-- objWord = tmb.CreateObject("Word.Application"))"},
        {"-- objWord.visible = true"},
        {"-- put objWord.Interface()"},
        {"+Version object me -- returns the Tamberlo version string", &CScriptObject::Version},
        {R"(-- put Version(xtra"Tamberlo"))"},
        {"+SetBusyHandler object me, any handler -- sets the parent script instance to be a busy state handler",
         &CScriptObject::SetBusyHandler},
        {R"(-- SetBusyHandler(xtra"Tamberlo", new(script("BusyHandler"))))"},
        {"+CreateWrapper object me, symbol type -- creates an instance of the specified wrapper",
         &CScriptObject::CreateWrapper},
        {"-- type: #Date, #Binary, #UnicodeString, #RegistryKey, #System, #Image, #TypeLib"},
        {"-- Use put objWrapper.interface() to see its interface"},
        {""},
    };
    static constexpr MethodTable Methods{Lines};
};

namespace {

// The filter that it replaces is let go, and never put back.
void RegisterFilter(IMessageFilter* filter) {
    ComPtr<IMessageFilter> previous;
    CoRegisterMessageFilter(filter, previous.Receive());
}

CXString BuildCreateErrorText(UINT stringId, HRESULT failure) {
    return CXString(
        WithoutTrailingLineBreaks(LoadModuleString(stringId) + ' ' + FormatSystemMessage(failure)));
}

DATE LocalTimeNow() {
    SYSTEMTIME now;
    GetLocalTime(&now);
    DATE date = 0;
    SystemTimeToVariantTime(&now, &date);
    return date;
}

}  // namespace

CScriptObject::CScriptObject(InstanceHeader& instance)
    : CScriptObjectBase(instance),
      busyHandler(NewValue()),
      session(CComSession::GetSession(this)),
      filter(MakeCounted<CBusyMessageFilter>(*this, *session, busyHandler)) {
    RegisterFilter(filter.Get());
}

CScriptObject::~CScriptObject() {
    filter.Get()->Detach();
    RegisterFilter(nullptr);
}

std::string CScriptObject::MethodTableText() {
    return Table::Methods.Text();
}

HRESULT CScriptObject::Call(CallInfo& info) {
    const auto method = Table::Methods.Find(info.selector);
    if (!method)
        return S_OK;

    MethodCall call{info, {*hostValues, info}, NewValue()};
    HRESULT code = HostErrException;
    try {
        SeTranslatorGuard([&] { (this->*method)(call); });
        code = S_OK;
    } catch (const HostFailure& failure) {
        code = failure.code;
    } catch (const CError& error) {
        WriteMessage(error.text);
    } catch (...) {
        WriteMessage("Unexpected exception...");
    }
    if (call.result.Get() != AllZeroValue)
        info.result = call.result.Detach();
    return code;
}

// `new` owns the instance that the host has made for it, and there is no use for one.
void CScriptObject::New(MethodCall& call) {
    CValueHolder me = NewValue();
    if (call.info.argCount > 0)
        *me.Receive() = call.info.args[0];
    call.result.SetTextRaw("Child instance is not supported. Use xtra instance instead.");
}

void CScriptObject::Init(MethodCall& call) {
    const CValueRef option = call.args[0];
    const SymbolId name =
        option.Is(HostValueSymbol) ? session->Identify(option.ToSymbol()) : ForeignSymbol;
    if (option.Is(HostValueInteger))
        session->defaultDebugMode = option.ToInteger();
    else if (name == Sym_JSMode)
        session->jsMode = true;
    else if (name == Sym_UnicodeAsBinaryMode)
        session->defaultUnicodeAsBinaryMode = !call.args.Has(1) || call.args[1].ToInteger() != 0;
    call.result.SetInteger(session->IsComAvailable());
}

void CScriptObject::CreateObject(MethodCall& call) {
    if (!RequireCom(call))
        return;
    const CXString progId = call.args[0].ToText();
    const CXString machine = call.args[1].Is(HostValueString) ? call.args[1].ToText() : "";
    ComPtr<IDispatch> object;
    const HRESULT outcome = machine.empty() ? CreateLocalObject(progId, object)
                                            : CreateRemoteObject(progId, machine, object);
    AnswerObject(call, outcome, object);
}

void CScriptObject::GetObject(MethodCall& call) {
    if (!RequireCom(call))
        return;
    ComPtr<IDispatch> object;
    const HRESULT outcome = AttachToActiveObject(call.args[0].ToText(), object);
    AnswerObject(call, outcome, object);
}

void CScriptObject::GetObject2(MethodCall& call) {
    if (!RequireCom(call))
        return;
    const CXString path = call.args[0].ToText();
    const CXString progId = call.args[1].ToText();
    ComPtr<IDispatch> object;
    const HRESULT outcome =
        progId.empty() ? BindToDisplayName(path, object) : LoadObjectFromFile(progId, path, object);
    AnswerObject(call, outcome, object);
}

void CScriptObject::Version(MethodCall& call) {
    call.result.SetTextRaw("Tamberlo.2.6.1.127");
}

void CScriptObject::SetBusyHandler(MethodCall& call) {
    const CValueRef handler = call.args[0];
    const bool isObject = handler.Is(HostValueObject);
    const bool isAccepted = isObject || handler.Is(HostValueVoid);
    busyHandler.Share(isObject ? handler.Get() : AllZeroValue);
    call.result.SetInteger(isAccepted);
    if (!isAccepted)
        throw HostFailure{HostErrGeneric};
}

void CScriptObject::CreateWrapper(MethodCall& call) {
    if (RequireCom(call) &&
        !NewWrapperOfType(session->Identify(call.args[0].ToSymbol()), call.result))
        throw HostFailure{HostErrException};
}

bool CScriptObject::NewWrapperOfType(SymbolId type, CValueHolder& out) const {
    switch (type) {
    case Sym_Date:
        return NewDateWrapperValue(*this, LocalTimeNow(), out);
    case Sym_SafeArray:
    case Sym_Binary:
        return NewBinaryWrapperValue(*this, {}, ContentsType::Binary, out);
    case Sym_UnicodeString:
        return NewBinaryWrapperValue(*this, {}, ContentsType::UnicodeString, out);
    case Sym_MBCSString:
        return NewBinaryWrapperValue(*this, {}, ContentsType::MBCSString, out);
    case Sym_RegistryKey:
        return NewRegistryWrapperValue(*this, OwnedRegistryKey(), nullptr, out);
    case Sym_System:
        return NewSystemWrapperValue(*this, out);
    case Sym_Image:
        return NewImageWrapperValue(*this, out);
    case Sym_TypeLib:
        return NewTypeLibWrapperValue(*this, nullptr, out);
    default:
        throw HostFailure{HostErrGeneric};
    }
}

bool CScriptObject::RequireCom(MethodCall& call) const {
    if (!session->IsComAvailable())
        call.result.SetText(LoadModuleString(IDS_COM_UNAVAILABLE));
    return session->IsComAvailable();
}

void CScriptObject::AnswerObject(MethodCall& call, HRESULT outcome,
                                 const ComPtr<IDispatch>& object) const {
    if (FAILED(outcome))
        call.result.SetText(BuildCreateErrorText(IDS_CANNOT_CREATE_OBJECT, outcome));
    else if (!NewAutomationWrapperValue(*this, object.Get(), call.result))
        throw HostFailure{HostErrException};
}
