#include "automation_bridge/objects/automation_wrapper.h"

#include "automation_bridge/lingo/host_text.h"
#include "automation_bridge/objects/vistomar.h"
#include "automation_bridge/session/type_description.h"
#include "automation_bridge/wrapper/help_text.h"

namespace {

constexpr std::string_view PropertiesHelp = R"(
-- Supported properties:
EventsHandler -- read/write value with sprite or parent script instance used for handling events fired by wrapped object
InterfaceName -- read value with the interface name of the wrapped object
TypeLib -- returns a TypeLibrary instance that contains a definition for the type of the wrapped object

)";

constexpr std::string_view ClosingHelp = R"(
Other methods and properties are redirected to the wrapped object. See documentation for more details
)";

}  // namespace

CAutomationWrapper::CAutomationWrapper(InstanceHeader& instance)
    : CMemberWrapper(instance), events(*this) {
    interfaceInfo = MakeCounted<CInterfaceInfo>();
}

CAutomationWrapper::~CAutomationWrapper() {
    events.Close(dispatch);
    dispatch.ResetGuarded();
}

void CAutomationWrapper::Attach(void* payload) {
    ComPtr<IDispatch> object(static_cast<IDispatch*>(payload));
    // The cookie of a connection means nothing to another object.
    events.Unadvise(dispatch);
    interfaceInfo = MakeCounted<CInterfaceInfo>();
    dispatch = std::move(object);
    if (const ComPtr<ITypeInfo> type = TypeInfoOf(dispatch)) {
        if (ComPtr<CInterfaceInfo> described = session->GetInterfaceInfo(*this, *type))
            interfaceInfo = std::move(described);
    }
}

CXString CAutomationWrapper::GetDisplayText() {
    const CXString& name = interfaceInfo->displayName;
    return DisplayText((name.empty() ? "Unknown interface" : name) + ", " +
                       DescribeReference(dispatch.Get()));
}

bool CAutomationWrapper::CallCommonMethod(CRequest& request) {
    static constexpr Member<CAutomationWrapper> Methods[] = {
        {Sym_Interface, &CAutomationWrapper::Interface},
        {Sym_GetEnum, &CAutomationWrapper::GetEnum},
    };
    return CSmartWrapper::CallCommonMethod(request) || RunKeepingError(Methods, request);
}

bool CAutomationWrapper::GetCommonProperty(CRequest& request) {
    static constexpr Member<CAutomationWrapper> Properties[] = {
        {Sym_EventsHandler, &CAutomationWrapper::GetEventsHandler},
        {Sym_InterfaceName, &CAutomationWrapper::GetInterfaceName},
        {Sym_TypeLib, &CAutomationWrapper::GetTypeLib},
    };
    return CSmartWrapper::GetCommonProperty(request) ||
           (request.args.Count() == 0 && RunKeepingError(Properties, request));
}

bool CAutomationWrapper::SetCommonProperty(CRequest& request) {
    static constexpr Member<CAutomationWrapper> Properties[] = {
        {Sym_EventsHandler, &CAutomationWrapper::SetEventsHandler},
    };
    return CSmartWrapper::SetCommonProperty(request) ||
           (request.args.Count() == 0 && Run(Properties, request));
}

const CMemberEntry* CAutomationWrapper::FindMember(HostSymbol name) {
    if (!dispatch)
        return nullptr;
    if (const CMemberEntry* member = interfaceInfo->FindMember(name))
        return member;
    const std::optional bareName = WithoutUnderscore(name);
    if (!bareName)
        return nullptr;
    if (const CMemberEntry* member = interfaceInfo->FindMember(*bareName))
        return member;
    // Only a name that the object does not know stands for the member without the underscore.
    const CMemberEntry* member = AskForMember(name);
    return member || *bareName == name ? member : AskForMember(*bareName);
}

// At every use: objects of one type may each have members of their own, and gain or lose them.
const CMemberEntry* CAutomationWrapper::AskForMember(HostSymbol name) {
    const ComPtr<CInterfaceInfo> members = interfaceInfo;
    const CBString text(LingoSymbolToAnsi(*hostValues, name));
    LPOLESTR names[] = {text.Get()};
    DISPID dispid = DISPID_UNKNOWN;
    const HRESULT result = CallServer(ComPtr(dispatch), &IDispatch::GetIDsOfNames, IID_NULL, names,
                                      1, LOCALE_SYSTEM_DEFAULT, &dispid);
    // The answer is of no use if Lingo code has attached another object meanwhile.
    if (result == DISP_E_UNKNOWNNAME || members.Get() != interfaceInfo.Get())
        return nullptr;
    if (result == RPC_E_CALL_REJECTED)
        RaiseError(ErrServerBusy);
    ThrowIfFailed(result);
    return &members->AddMember(name, dispid);
}

HRESULT CAutomationWrapper::Invoke(DISPID dispid, WORD flags, DISPPARAMS& parameters,
                                   VARIANT* result, EXCEPINFO& exception, UINT& badArgument) {
    return CallServer(ComPtr(dispatch), &IDispatch::Invoke, dispid, IID_NULL, LOCALE_SYSTEM_DEFAULT,
                      flags, &parameters, result, &exception, &badArgument);
}

void CAutomationWrapper::Interface(CRequest& request) {
    request.args.ExpectCount(0);
    CVistomar vistomar(*this);
    if (vistomar)
        vistomar.Browse(request.self.Get());
    const CXString help = Concatenate(HelpHeader("Automation"), vistomar.Note("object interface"),
                                      "\n-- Supported methods:\n", GetEnumHelp, PropertiesHelp,
                                      UnicodeHelp, ErrorPropertiesHelp, ClosingHelp);
    request.result.SetTextRaw(help.c_str());
}

void CAutomationWrapper::GetEventsHandler(CRequest& request) {
    request.result.Share(events.eventsHandler.Get());
}

void CAutomationWrapper::SetEventsHandler(CRequest& request) {
    const HostValueType kind = request.value.KindOf();
    if (kind == HostValueObject || kind == HostValueSprite) {
        events.eventsHandler.Share(request.value.Get());
        events.Advise(dispatch);
    } else {
        events.eventsHandler.Clear();
        events.Unadvise(dispatch);
    }
}

void CAutomationWrapper::GetInterfaceName(CRequest& request) {
    request.result.SetText(interfaceInfo->displayName);
}

void CAutomationWrapper::GetTypeLib(CRequest& request) {
    if (!dispatch)
        return;
    ComPtr<ITypeInfo> type;
    const HRESULT result =
        CallServer(dispatch, &IDispatch::GetTypeInfo, 0, LOCALE_SYSTEM_DEFAULT, type.Receive());
    if (FAILED(result))
        throw CError(result, "Failed to get TypeInfo");
    AnswerTypeLib(*type, request);
}
