#pragma once

#include <array>
#include <cstdint>
#include <iterator>

#include "automation_bridge/base/ref_object.h"
#include "automation_bridge/base/sorted_map.h"
#include "automation_bridge/base/variant.h"
#include "automation_bridge/lingo/xtra_services.h"
#include "automation_bridge/session/interface_info.h"
#include "automation_bridge/session/symbols.h"

// The one object that all parts of the bridge share. COM is initialised on the host's thread for
// as long as it lives, which is until the last wrapper and script instance let go of it.
class CComSession final : public CRefObject {
public:
    // The session of the process, made if need be. The first caller that gives services has it
    // read the host; until then it has no symbols.
    static ComPtr<CComSession> GetSession(const CXtraServices* services);

    bool IsComAvailable() const;

    HostSymbol GetSymbol(SymbolId id) const { return symbols[id]; }
    static const char* GetSymbolName(SymbolId id) { return SymbolNameTable[id]; }
    SymbolId Identify(HostSymbol symbol) const {
        const SymbolId* id = symbolIds.Find(symbol);
        return id ? *id : ForeignSymbol;
    }

    // One of the four built-in constants, or one of a type library met so far. Null for none; the
    // pointer is valid until another type is described.
    const CVariant* FindNamedConstant(HostSymbol name) const { return namedConstants.Find(name); }

    // Reads an interface once, and with the first of a library that library's constants. Empty
    // when the type says nothing of itself.
    ComPtr<CInterfaceInfo> GetInterfaceInfo(const CXtraServices& services, ITypeInfo& type);

    bool hostIsVersion7 = false;
    bool jsMode = false;  // COM's null values become the all-zero value, not #Null and #Nothing

    // What new wrappers start with.
    std::int32_t defaultDebugMode = 0;
    std::int32_t defaultCodePage = CP_ACP;
    bool defaultUnicodeAsBinaryMode = false;

private:
    CComSession();
    ~CComSession() override;

    void InitFromHost(const CXtraServices& services);
    void ReadHostVersion(IHostCallback& callback);
    void SetNamedConstant(HostSymbol name, CVariant value);
    void LoadConstants(IHostValues& values, ITypeLib& library);
    void LoadConstants(IHostValues& values, ITypeInfo& type);

    static inline CComSession* current = nullptr;

    HRESULT coInitializeResult;
    bool hostInfoLoaded = false;
    std::array<HostSymbol, std::size(SymbolNameTable)> symbols{};
    CSortedMap<HostSymbol, SymbolId> symbolIds;
    CSortedMap<HostSymbol, CVariant> namedConstants;
    CSortedMap<GUID, ComPtr<CInterfaceInfo>, GuidLess> interfaceCache;
    CGrowArray<GUID> loadedTypeLibs;
};
