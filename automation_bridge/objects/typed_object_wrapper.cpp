#include "automation_bridge/objects/typed_object_wrapper.h"

#include <ocidl.h>

#include "automation_bridge/objects/vistomar.h"
#include "automation_bridge/session/type_description.h"
#include "automation_bridge/wrapper/help_text.h"

namespace {

constexpr std::string_view MembersHelp =
    R"(New() -- Creates an instance of the class (valid only for objects based on CoClasses

-- Supported properties:
Ptr -- set the wrapped instance (if it provides the interface that this wrapper is based on)
InterfaceName -- read value with the interface name of the wrapped object
TypeLib -- returns a TypeLibrary instance that contains a definition for the type used to create this object

)";

constexpr std::string_view ClosingHelp = R"(
Other methods and properties are redirected to the wrapped object if any. See documentation for more details
)";

// The first that is not a source of events.
ComPtr<ITypeInfo> CallableInterfaceOf(ITypeInfo& coClass, UINT interfaceCount) {
    for (UINT i = 0; i < interfaceCount; ++i) {
        INT flags = 0;
        if (FAILED(CallServer(coClass, &ITypeInfo::GetImplTypeFlags, i, &flags)) ||
            (flags & IMPLTYPEFLAG_FSOURCE))
            continue;
        if (ComPtr<ITypeInfo> implemented = ImplementedType(coClass, i))
            return implemented;
    }
    return {};
}

// Whether the type is that interface, or implements it. A source of events is not implemented but
// called.
bool IsOrImplements(ITypeInfo& type, const GUID& interfaceId) {
    const CTypeAttr attributes(type);
    if (!attributes)
        return false;
    if (attributes->guid == interfaceId)
        return true;
    for (UINT i = 0; i < attributes->cImplTypes; ++i) {
        INT flags = 0;
        if (SUCCEEDED(CallServer(type, &ITypeInfo::GetImplTypeFlags, i, &flags)) &&
            (flags & IMPLTYPEFLAG_FSOURCE))
            continue;
        const ComPtr<ITypeInfo> implemented = ImplementedType(type, i);
        if (!implemented)
            continue;
        if (const CTypeAttr implementedAttributes(*implemented);
            implementedAttributes && implementedAttributes->guid == interfaceId)
            return true;
    }
    return false;
}

// Whether the object's own type information, or its class's, is that interface or implements it.
bool SaysItHas(IUnknown& object, const GUID& interfaceId) {
    ComPtr<IDispatch> dispatch;
    if (SUCCEEDED(dispatch.Query(object))) {
        if (const ComPtr<ITypeInfo> own = TypeInfoOf(dispatch);
            own && IsOrImplements(*own, interfaceId))
            return true;
    }
    ComPtr<IProvideClassInfo> provider;
    ComPtr<ITypeInfo> coClass;
    return SUCCEEDED(provider.Query(object)) &&
           SUCCEEDED(CallServer(provider, &IProvideClassInfo::GetClassInfo, coClass.Receive())) &&
           coClass && IsOrImplements(*coClass, interfaceId);
}

}  // namespace

void CTypedObjectWrapper::Attach(void* payload) {
    if (std::exchange(attached, true))
        instance = ComPtr<IUnknown>(static_cast<IUnknown*>(payload));
    else if (payload)
        AttachType(*static_cast<ITypeInfo*>(payload));
}

void CTypedObjectWrapper::AttachType(ITypeInfo& type) {
    typeInfo = ComPtr<ITypeInfo>(&type);
    if (const CTypeAttr attributes(type); attributes && attributes->typekind == TKIND_COCLASS) {
        classTypeInfo = typeInfo;
        typeInfo = CallableInterfaceOf(type, attributes->cImplTypes);
    }
    if (!typeInfo)
        return;
    // A dual interface's dispatch side is no pure dispinterface: its members are called through
    // the interface's own table.
    const CTypeAttr attributes(*typeInfo);
    isDispinterface = attributes && IsPureDispinterface(*attributes);
    interfaceInfo = session->GetInterfaceInfo(*this, *typeInfo);
}

CXString CTypedObjectWrapper::GetDisplayText() {
    return DisplayText("<" + TypeName() + ">, " + DescribeReference(instance.Get()));
}

CXString CTypedObjectWrapper::TypeName() const {
    return interfaceInfo ? interfaceInfo->displayName : "IUnknown";
}

bool CTypedObjectWrapper::CallCommonMethod(CRequest& request) {
    static constexpr Member<CTypedObjectWrapper> Queries[] = {
        {Sym_Interface, &CTypedObjectWrapper::Interface},
        {Sym_GetEnum, &CTypedObjectWrapper::GetEnum},
    };
    static constexpr Member<CTypedObjectWrapper> Actions[] = {{Sym_New, &CTypedObjectWrapper::New}};
    return CSmartWrapper::CallCommonMethod(request) || RunKeepingError(Queries, request) ||
           Run(Actions, request);
}

bool CTypedObjectWrapper::GetCommonProperty(CRequest& request) {
    static constexpr Member<CTypedObjectWrapper> Labels[] = {
        {Sym_InterfaceName, &CTypedObjectWrapper::GetInterfaceName},
    };
    static constexpr Member<CTypedObjectWrapper> Properties[] = {
        {Sym_TypeLib, &CTypedObjectWrapper::GetTypeLib},
        {Sym_Ptr, &CTypedObjectWrapper::GetPtr},
    };
    return CSmartWrapper::GetCommonProperty(request) ||
           (request.args.Count() == 0 &&
            (RunKeepingError(Labels, request) || Run(Properties, request)));
}

bool CTypedObjectWrapper::SetCommonProperty(CRequest& request) {
    static constexpr Member<CTypedObjectWrapper> Properties[] = {
        {Sym_Ptr, &CTypedObjectWrapper::SetPtr},
    };
    return CSmartWrapper::SetCommonProperty(request) ||
           (request.args.Count() == 0 && Run(Properties, request));
}

const CMemberEntry* CTypedObjectWrapper::FindMember(HostSymbol name) {
    if (!instance || !interfaceInfo)
        return nullptr;
    if (const CMemberEntry* member = interfaceInfo->FindMember(name))
        return member;
    const std::optional bareName = WithoutUnderscore(name);
    return bareName ? interfaceInfo->FindMember(*bareName) : nullptr;
}

HRESULT CTypedObjectWrapper::Invoke(DISPID dispid, WORD flags, DISPPARAMS& parameters,
                                    VARIANT* result, EXCEPINFO& exception, UINT& badArgument) {
    // Lingo code that runs meanwhile may replace the instance.
    const ComPtr<IUnknown> target = instance;
    // A pure dispinterface's table is IDispatch's, whatever its members say of themselves. Its
    // library may describe a member as a function of a table, which ITypeInfo::Invoke then calls
    // through a slot past IDispatch's, while GetFuncDesc may show that member as dispatched, so
    // that it cannot be told and refused. So every member is called as ITypeInfo::Invoke calls a
    // dispatched one: through IDispatch::Invoke, under the user's locale.
    if (isDispinterface)
        return CallServer(static_cast<IDispatch&>(*target), &IDispatch::Invoke, dispid, IID_NULL,
                          LOCALE_USER_DEFAULT, flags, &parameters, result, &exception,
                          &badArgument);
    return CallServer(typeInfo, &ITypeInfo::Invoke, &*target, dispid, flags, &parameters, result,
                      &exception, &badArgument);
}

void CTypedObjectWrapper::Interface(CRequest& request) {
    request.args.ExpectCount(0);
    CXString note;
    if (interfaceInfo) {
        CVistomar vistomar(*this);
        if (vistomar)
            vistomar.Browse(interfaceInfo->typeLibGuid, interfaceInfo->interfaceGuid);
        note = vistomar.Note("object interface");
    }
    const CXString help =
        Concatenate(HelpHeader("Automation"), note, "\n-- Supported methods:\n", GetEnumHelp,
                    MembersHelp, UnicodeHelp, ErrorPropertiesHelp, ClosingHelp);
    request.result.SetTextRaw(help.c_str());
}

void CTypedObjectWrapper::New(CRequest& request) {
    request.args.ExpectCount(0);
    if (!classTypeInfo)
        throw HostFailure{HostErrMethodNotFound};
    ComPtr<IUnknown> created;
    ThrowIfFailed(
        CallServer(classTypeInfo, &ITypeInfo::CreateInstance, nullptr, RECEIVE_INTERFACE(created)));
    instance = interfaceInfo ? QueryTypeInterface(*created, Origin::OwnClass) : created;
    request.result.Share(request.self.Get());
}

// Calls go straight into the pointer's table, so only an object that answered for the table's IID
// is called through it; a dual interface's object too, whatever it says of itself. Those of a pure
// dispinterface go through IDispatch, which is all that many of its objects answer. But every
// object answers IDispatch, with members of its own under the same DISPIDs: so only an object of
// the type's own class, or one that says it has the dispinterface, is called through it.
ComPtr<IUnknown> CTypedObjectWrapper::QueryTypeInterface(IUnknown& object, Origin origin) const {
    // The interface is the one that the type information names, chosen at run time, so the pointer
    // holds it as IUnknown.
    ComPtr<IUnknown> typed;
    HRESULT result = typed.Query(object, interfaceInfo->interfaceGuid);
    if (result == E_NOINTERFACE && isDispinterface &&
        (origin == Origin::OwnClass || SaysItHas(object, interfaceInfo->interfaceGuid)))
        result = typed.Query(object, IID_IDispatch);
    ThrowIfFailed(result);
    return typed;
}

void CTypedObjectWrapper::GetInterfaceName(CRequest& request) {
    request.result.SetText(TypeName());
}

void CTypedObjectWrapper::GetTypeLib(CRequest& request) {
    if (typeInfo)
        AnswerTypeLib(*typeInfo, request);
}

void CTypedObjectWrapper::GetPtr(CRequest& request) {
    request.result.SetInteger(reinterpret_cast<std::intptr_t>(instance.Get()));
}

void CTypedObjectWrapper::SetPtr(CRequest& request) {
    const ComPtr<IUnknown> object =
        request.value.Is(HostValueInteger)
            ? ComPtr<IUnknown>(reinterpret_cast<IUnknown*>(request.value.ToInteger()))
            : ExpectComObject(request.value);
    instance.Reset();
    if (object && interfaceInfo)
        instance = QueryTypeInterface(*object, Origin::Other);
}
