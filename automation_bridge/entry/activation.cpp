#include "automation_bridge/entry/activation.h"

#include <ole2.h>

#include "automation_bridge/base/bstring.h"

// Each step runs only if those before it have succeeded.
#define RETURN_IF_FAILED(step)                           \
    do {                                                 \
        if (const HRESULT result = step; FAILED(result)) \
            return result;                               \
    } while (false)

namespace {

HRESULT ResolveClass(const CXString& progId, CLSID& classId) {
    const std::wstring name = ToWide(progId);
    return name.starts_with(L'{') ? CLSIDFromString(name.c_str(), &classId)
                                  : CLSIDFromProgID(name.c_str(), &classId);
}

template <class Interface>
HRESULT CreateRunningObject(const CXString& progId, ComPtr<Interface>& object) {
    if (progId.empty())
        return E_INVALIDARG;
    CLSID classId;
    RETURN_IF_FAILED(ResolveClass(progId, classId));
    ComPtr<IUnknown> created;
    RETURN_IF_FAILED(SeTranslatorGuard([&] {
        RETURN_IF_FAILED(
            CoCreateInstance(classId, nullptr, CLSCTX_ALL, RECEIVE_INTERFACE(created)));
        return OleRun(created.Get());
    }));
    return object.Query(*created);
}

}  // namespace

HRESULT CreateLocalObject(const CXString& progId, ComPtr<IDispatch>& object) {
    return CreateRunningObject(progId, object);
}

HRESULT CreateRemoteObject(const CXString& progId, const CXString& machine,
                           ComPtr<IDispatch>& object) {
    CLSID classId;
    RETURN_IF_FAILED(ResolveClass(progId, classId));
    std::wstring machineName = ToWide(machine);
    COSERVERINFO server{0, machineName.data(), nullptr, 0};
    MULTI_QI query{&object.InterfaceId(), nullptr, S_OK};
    RETURN_IF_FAILED(CoCreateInstanceEx(
        classId, nullptr, CLSCTX_LOCAL_SERVER | CLSCTX_REMOTE_SERVER, &server, 1, &query));
    RETURN_IF_FAILED(query.hr);
    object = ComPtr<IDispatch>::Adopt(static_cast<IDispatch*>(query.pItf));
    return S_OK;
}

HRESULT AttachToActiveObject(const CXString& progId, ComPtr<IDispatch>& object) {
    if (progId.empty())
        return E_INVALIDARG;
    CLSID classId;
    RETURN_IF_FAILED(ResolveClass(progId, classId));
    ComPtr<IUnknown> active;
    RETURN_IF_FAILED(GetActiveObject(classId, nullptr, active.Receive()));
    return object.Query(*active);
}

HRESULT LoadObjectFromFile(const CXString& progId, const CXString& path,
                           ComPtr<IDispatch>& object) {
    ComPtr<IPersistFile> document;
    RETURN_IF_FAILED(CreateRunningObject(progId, document));
    RETURN_IF_FAILED(CallServer(document, &IPersistFile::Load, CBString(path).Get(), STGM_READ));
    object.QueryIfOffered(*document);
    return S_OK;
}

HRESULT BindToDisplayName(const CXString& displayName, ComPtr<IDispatch>& object) {
    const CBString name(displayName);
    ComPtr<IBindCtx> context;
    ComPtr<IMoniker> moniker;
    RETURN_IF_FAILED(CreateBindCtx(0, context.Receive()));
    return SeTranslatorGuard([&] {
        ULONG eaten = 0;
        RETURN_IF_FAILED(MkParseDisplayName(context.Get(), name.Get(), &eaten, moniker.Receive()));
        return BindMoniker(moniker.Get(), 0, RECEIVE_INTERFACE(object));
    });
}
