/*
 * Keeps one counted session for the process, found through a static pointer that the constructor
 * sets and the destructor clears. The first caller with services has the vocabulary interned, the
 * four built-in constants made and the host's version read, in that order. Interfaces are
 * described on demand and cached by GUID. Reading one may also bring in the enum and module
 * constants of its library, which go into the same table as the built-in ones.
 */
#include "automation_bridge/session/com_session.h"

#include <objbase.h>

#include <algorithm>
#include <cstdlib>

#include "automation_bridge/lingo/host_text.h"
#include "automation_bridge/session/type_description.h"
#include "host/common_services.h"

namespace {

constexpr std::size_t VersionTextSize = 256;
constexpr long FirstUnicodeVersion = 11;

// VARIANT_TRUE is -1, not 1, so the parameter is a VARIANT_BOOL and callers pass the named values.
CVariant Boolean(VARIANT_BOOL truth) {
    CVariant value = CVariant::OfType(VT_BOOL);
    value.boolVal = truth;
    return value;
}

}  // namespace

ComPtr<CComSession> CComSession::GetSession(const CXtraServices* services) {
    // The static pointer is raw and counts no reference, so the session ends with its last ComPtr.
    // A new object is adopted with the count that it starts with.
    auto session =
        current ? ComPtr<CComSession>(current) : ComPtr<CComSession>::Adopt(new CComSession);
    // A session first made without services is filled in here by a later caller that has them, and
    // the flag keeps it from happening twice.
    if (services && !session->hostInfoLoaded)
        session->InitFromHost(*services);
    return session;
}

CComSession::CComSession() : coInitializeResult(CoInitialize(nullptr)) {
    current = this;
}

CComSession::~CComSession() {
    // First, because ending COM dispatches messages, and nobody may find a session that is going.
    current = nullptr;
    SetHostIsUnicode(false);
    // S_FALSE, for COM entered before on this thread, is a success too and needs its own
    // CoUninitialize. RPC_E_CHANGED_MODE is a failure and must not be balanced.
    if (SUCCEEDED(coInitializeResult))
        CoUninitialize();
}

bool CComSession::IsComAvailable() const {
    // An apartment of the other model, which somebody else has entered, serves as well.
    return SUCCEEDED(coInitializeResult) || coInitializeResult == RPC_E_CHANGED_MODE;
}

void CComSession::InitFromHost(const CXtraServices& services) {
    for (std::size_t id = 0; id < symbols.size(); ++id) {
        symbols[id] = LingoTextToSymbol(*services.hostValues, SymbolNameTable[id]).value_or(0);
        symbolIds.Insert(symbols[id], static_cast<SymbolId>(id));
    }
    // GetSymbol reads the array that the loop has just filled, so the constants must come after
    // it.
    SetNamedConstant(GetSymbol(Sym_Null), CVariant::OfType(VT_NULL));
    SetNamedConstant(GetSymbol(Sym_Nothing), CVariant::OfType(VT_DISPATCH));
    SetNamedConstant(GetSymbol(Sym_True), Boolean(VARIANT_TRUE));
    SetNamedConstant(GetSymbol(Sym_False), Boolean(VARIANT_FALSE));
    ReadHostVersion(services.hostCallback);
    hostInfoLoaded = true;
}

void CComSession::ReadHostVersion(IHostCallback& callback) {
    InterfacePtr<IHostAppInfo> appInfo;
    if (appInfo.QueryFrom(callback) != S_OK)
        return;
    const CXString version = ReadAppInfo(*appInfo, AppInfoVersion, VersionTextSize);
    hostIsVersion7 = version.starts_with('7');
    // strtol stops at the first character that is no digit: "11.5" gives 11 and counts as Unicode,
    // "8.5" gives 8 and does not, and an empty text gives 0.
    SetHostIsUnicode(std::strtol(version.c_str(), nullptr, 10) >= FirstUnicodeVersion);
}

void CComSession::SetNamedConstant(HostSymbol name, CVariant value) {
    namedConstants.Insert(name, std::move(value));
}

ComPtr<CInterfaceInfo> CComSession::GetInterfaceInfo(const CXtraServices& services,
                                                     ITypeInfo& type) {
    // Both sides of a dual interface bear the same GUID, so both are described from the dispatch
    // side and share one cache entry.
    const ComPtr<ITypeInfo> described = DispatchViewOf(type);
    if (!described)
        return {};
    const CTypeAttr attributes(*described);
    if (!attributes)
        return {};
    if (const auto* cached = interfaceCache.Find(attributes->guid))
        return *cached;

    // Each is remembered once it is whole, the constants of its library read too, so that a
    // failure on the way leaves nothing that the next reader would take for done. Types and
    // libraries without a GUID cannot be told apart, so none of them is remembered.
    auto info = MakeCounted<CInterfaceInfo>(*services.hostValues, *described);
    const ComPtr<ITypeLib> library = LibraryOf(*described);
    // A library without a GUID is never put on the list, so its constants are read again with each
    // of its types that is not cached.
    if (library && std::ranges::count(loadedTypeLibs, info->typeLibGuid) == 0) {
        LoadConstants(*services.hostValues, *library);
        if (info->typeLibGuid != GUID_NULL)
            loadedTypeLibs.Append(info->typeLibGuid);
    }
    if (attributes->guid != GUID_NULL)
        interfaceCache.Insert(attributes->guid, info);
    return info;
}

void CComSession::LoadConstants(IHostValues& values, ITypeLib& library) {
    const UINT typeCount = CallServer(library, &ITypeLib::GetTypeInfoCount);
    for (UINT i = 0; i < typeCount; ++i) {
        TYPEKIND kind{};
        ComPtr<ITypeInfo> type;
        // The kind is asked for first, so that only enums and modules are opened. A type that
        // fails is passed over and the rest are still read.
        if (SUCCEEDED(CallServer(library, &ITypeLib::GetTypeInfoType, i, &kind)) &&
            (kind == TKIND_ENUM || kind == TKIND_MODULE) &&
            SUCCEEDED(CallServer(library, &ITypeLib::GetTypeInfo, i, type.Receive())))
            LoadConstants(values, *type);
    }
}

void CComSession::LoadConstants(IHostValues& values, ITypeInfo& type) {
    const CTypeAttr attributes(type);
    // The attributes are tested before cVars is read, because the arrow operator of an empty
    // descriptor raises an error.
    for (UINT i = 0; attributes && i < attributes->cVars; ++i) {
        const CVarDesc variable(type, i);
        if (!variable || variable->varkind != VAR_CONST)
            continue;
        // The value is copied because it belongs to the VARDESC, which goes back to its owner at
        // the end of each turn.
        if (const auto symbol = NameToSymbol(values, MemberNameOf(type, variable->memid)))
            SetNamedConstant(*symbol, CVariant::CopyOf(*variable->lpvarValue));
    }
}
