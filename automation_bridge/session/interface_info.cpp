/*
 * Turns type information into a table from Lingo symbol to member entry. The constructor takes the
 * names and GUIDs, then walks the type and, for a vtable interface, its bases. Functions and
 * dispatch variables are filed through Enter, where the get and put of a property meet in one
 * entry. DISPIDs learned from an object go into the same table, marked so that FindMember passes
 * them over.
 */
#include "automation_bridge/session/interface_info.h"

#include "automation_bridge/lingo/host_text.h"
#include "automation_bridge/session/type_description.h"

namespace {

// Given to members learned by name, for which only a DISPID is known and not how they may be
// invoked.
constexpr int AnyInvokeKind =
    INVOKE_FUNC | INVOKE_PROPERTYGET | INVOKE_PROPERTYPUT | INVOKE_PROPERTYPUTREF;

VARTYPE ParameterType(const TYPEDESC& type) {
    // Just one pointer is taken off: a pointer to VT_I4 gives VT_I4 | VT_BYREF, and a pointer to a
    // pointer gives VT_PTR | VT_BYREF.
    return type.vt == VT_PTR ? type.lptdesc->vt | VT_BYREF : type.vt;
}

// Neither the new value of a property nor the result of a vtable function is an argument.
int ArgumentCount(const FUNCDESC& function) {
    // Without this, the index of the last parameter below would be -1.
    if (function.cParams == 0)
        return 0;
    const bool isPut = function.invkind & (INVOKE_PROPERTYPUT | INVOKE_PROPERTYPUTREF);
    const bool endsInResult =
        function.funckind != FUNC_DISPATCH &&
        (function.lprgelemdescParam[function.cParams - 1].paramdesc.wParamFlags &
         PARAMFLAG_FRETVAL);
    // An indexed put with two parameters, index and new value, counts 1. A vtable getter whose
    // single parameter is the return value counts 0.
    return function.cParams - (isPut || endsInResult ? 1 : 0);
}

void ReadParameters(IHostValues& values, ITypeInfo& type, const FUNCDESC& method,
                    CMemberEntry& entry) {
    const auto names = ParameterNamesOf(type, method.memid);
    if (!names)
        return;
    // The entry may already hold the parameters of an earlier function of the same name, which
    // these replace.
    entry.paramNames.RemoveAll();
    entry.paramTypes.RemoveAll();
    for (int i = 0; i < std::ssize(*names); ++i) {
        entry.paramNames.Append(NameToSymbol(values, (*names)[i].ToText()).value_or(0));
        // Names may outnumber the parameter descriptions. The test keeps the index within the
        // array, and paramTypes then ends shorter than paramNames.
        if (i < method.cParams)
            entry.paramTypes.Append(ParameterType(method.lprgelemdescParam[i].tdesc));
    }
}

// Getters alone count, so the put of a property does not list it a second time. A hidden _NewEnum
// is let through, but a restricted one is not.
bool IsListed(const FUNCDESC& function, const CXString& name) {
    if (function.invkind != INVOKE_PROPERTYGET || (function.wFuncFlags & FUNCFLAG_FRESTRICTED))
        return false;
    return !(function.wFuncFlags & FUNCFLAG_FNONBROWSABLE) ||
           CompareTextA(name, "_NewEnum", NORM_IGNORECASE) == 0;
}

int InvokeKindsOf(const VARDESC& variable) {
    if (variable.wVarFlags & VARFLAG_FREADONLY)
        return INVOKE_PROPERTYGET;
    // VT_BYREF is dropped so that a pointer to an object type compares like the object type
    // itself. Objects are then set by reference and other values by a plain put.
    const VARTYPE type = ParameterType(variable.elemdescVar.tdesc) & ~VT_BYREF;
    const bool isObject = type == VT_DISPATCH || type == VT_UNKNOWN;
    return INVOKE_PROPERTYGET | (isObject ? INVOKE_PROPERTYPUTREF : INVOKE_PROPERTYPUT);
}

CMemberEntry NewEntry(DISPID dispid, int invokeKinds, int paramCount = 0) {
    CMemberEntry entry;
    entry.dispid = dispid;
    entry.invokeKinds = invokeKinds;
    entry.paramCount = paramCount;
    return entry;
}

}  // namespace

CInterfaceInfo::CInterfaceInfo(IHostValues& values, ITypeInfo& type)
    : displayName(QualifiedNameOf(type)) {
    // When the library cannot be read, typeLibGuid stays all zero, which the session takes as a
    // library that it cannot remember.
    if (const ComPtr<ITypeLib> library = LibraryOf(type)) {
        if (const CTLibAttr attributes(*library); attributes)
            typeLibGuid = attributes->guid;
    }
    if (const CTypeAttr attributes(type); attributes)
        interfaceGuid = attributes->guid;
    BuildInterfaceInfo(values, type);
}

const CMemberEntry* CInterfaceInfo::FindMember(HostSymbol name) const {
    const auto* entry = members.Find(name);
    return entry && !(*entry)->learnedByName ? entry->get() : nullptr;
}

const CMemberEntry& CInterfaceInfo::AddMember(HostSymbol name, DISPID dispid) {
    CMemberEntry learned = NewEntry(dispid, AnyInvokeKind);
    learned.learnedByName = true;
    // Enter ignores the fresh entry if the name is known, so the DISPID is set afterwards and the
    // latest one counts. An entry from type information keeps its invoke kinds, its parameters and
    // its unset learnedByName.
    CMemberEntry& entry = Enter(name, std::move(learned));
    entry.dispid = dispid;
    return entry;
}

void CInterfaceInfo::BuildInterfaceInfo(IHostValues& values, ITypeInfo& type) {
    // The members of IUnknown are never listed, but for IUnknown's own.
    bool isBase = false;
    WalkBases(type, [&](ITypeInfo& level, const TYPEATTR& attributes) {
        // std::exchange gives the old flag, so the first type is never tested. IUnknown is read
        // when it is the type asked for, and ends the walk when it is met as a base.
        if (std::exchange(isBase, true) && attributes.guid == IID_IUnknown)
            return false;
        for (UINT i = 0; i < attributes.cFuncs; ++i) {
            if (const CFuncDesc function(level, i); function)
                AddFunction(values, level, *function);
        }
        for (UINT i = 0; i < attributes.cVars; ++i) {
            // Constants are left to the session, which reads them for the library as a whole.
            if (const CVarDesc variable(level, i); variable && variable->varkind == VAR_DISPATCH)
                AddVariable(values, level, *variable);
        }
        // A dispatch interface lists what it inherits itself.
        return attributes.typekind == TKIND_INTERFACE;
    });
}

void CInterfaceInfo::AddFunction(IHostValues& values, ITypeInfo& type, const FUNCDESC& function) {
    const CXString name = MemberNameOf(type, function.memid);
    const auto symbol = NameToSymbol(values, name);
    if (!symbol)
        return;
    // The entry starts with no kinds and gathers them: a get (2) and a put (4) make 6. The DISPID
    // and argument count are those of the first function met, and as the walk goes nearest first,
    // a derived interface prevails over its bases.
    CMemberEntry& entry = Enter(*symbol, NewEntry(function.memid, 0, ArgumentCount(function)));
    entry.invokeKinds |= function.invkind;
    if (function.invkind == INVOKE_FUNC)
        ReadParameters(values, type, function, entry);
    if (IsListed(function, name))
        propertyNames.Append(*symbol);
}

void CInterfaceInfo::AddVariable(IHostValues& values, ITypeInfo& type, const VARDESC& variable) {
    const auto symbol = NameToSymbol(values, MemberNameOf(type, variable.memid));
    if (!symbol)
        return;
    Enter(*symbol, NewEntry(variable.memid, InvokeKindsOf(variable)));
    if (!(variable.wVarFlags & (VARFLAG_FRESTRICTED | VARFLAG_FNONBROWSABLE)))
        propertyNames.Append(*symbol);
}

CMemberEntry& CInterfaceInfo::Enter(HostSymbol name, CMemberEntry fresh) {
    if (!members.Find(name))
        members.Insert(name, std::make_unique<CMemberEntry>(std::move(fresh)));
    // Each entry has its own heap block, so a reference given out earlier holds even if the map
    // moves its elements.
    return **members.Find(name);
}
