/*
 * Reads type information through guarded server calls, and gives back an empty pointer, name or
 * optional for what cannot be had. The IsWhole overloads are what CDescriptor tests a borrowed
 * descriptor with, so its readers need not look for null type pointers themselves. The remaining
 * functions lead from a type to its library, its bases or the other side of a dual interface, and
 * fetch names by index or member ID.
 */
#include "automation_bridge/session/type_description.h"

#include <algorithm>
#include <span>

namespace {

// The index by which a library is asked about itself, and a dual interface for its other side.
constexpr int Itself = -1;
// Room for the method's own name and 127 parameters.
constexpr UINT MostNames = 128;

// A library names its types by index, and a type its members by ID.
template <class Source>
HRESULT ReadName(Source& source, LONG which, CXString& name) {
    CBString wide;
    const HRESULT result = CallServer(source, &Source::GetDocumentation, which, wide.Receive(),
                                      nullptr, nullptr, nullptr);
    name = wide.ToText();
    return result;
}

}  // namespace

bool IsWhole(const TYPEDESC& type) {
    const TYPEDESC* level = &type;
    // A pointer to a pointer to VT_I4 ends on the third turn. A plain type behind 63 pointers
    // still passes, while one behind 64, or a type that points to itself, runs out of turns and is
    // refused.
    for (int levels = 0; levels < MostTypeLevels; ++levels) {
        switch (level->vt) {
        case VT_PTR:
        case VT_SAFEARRAY:
            level = level->lptdesc;
            break;
        case VT_CARRAY:
            level = level->lpadesc ? &level->lpadesc->tdescElem : nullptr;
            break;
        default:
            return true;
        }
        if (!level)
            return false;
    }
    return false;
}

bool IsWhole(const TYPEATTR& attributes) {
    // The alias description has a meaning for an alias only, so for other kinds it is not looked
    // at.
    return attributes.typekind != TKIND_ALIAS || IsWhole(attributes.tdescAlias);
}

bool IsWhole(const FUNCDESC& function) {
    // cParams is signed, and a negative count would become a huge size in the span below. No
    // parameters and a null array make a valid empty span.
    if (function.cParams < 0 || (function.cParams > 0 && !function.lprgelemdescParam))
        return false;
    return IsWhole(function.elemdescFunc.tdesc) &&
           std::ranges::all_of(std::span(function.lprgelemdescParam, function.cParams),
                               [](const ELEMDESC& parameter) { return IsWhole(parameter.tdesc); });
}

bool IsWhole(const VARDESC& variable) {
    // The value pointer shares a union with an instance offset, so it is tested for constants
    // alone.
    return IsWhole(variable.elemdescVar.tdesc) &&
           (variable.varkind != VAR_CONST || variable.lpvarValue);
}

ComPtr<ITypeInfo> TypeInfoOf(const ComPtr<IDispatch>& object) {
    UINT count = 0;
    ComPtr<ITypeInfo> type;
    if (object && SUCCEEDED(CallServer(object, &IDispatch::GetTypeInfoCount, &count)) && count > 0)
        CallServer(object, &IDispatch::GetTypeInfo, 0, LOCALE_SYSTEM_DEFAULT, type.Receive());
    return type;
}

ComPtr<ITypeLib> LibraryOf(ITypeInfo& type) {
    ComPtr<ITypeLib> library;
    UINT index = 0;
    CallServer(type, &ITypeInfo::GetContainingTypeLib, library.Receive(), &index);
    return library;
}

ComPtr<ITypeInfo> ImplementedType(ITypeInfo& type, UINT index) {
    HREFTYPE reference = 0;
    ComPtr<ITypeInfo> implemented;
    if (SUCCEEDED(CallServer(type, &ITypeInfo::GetRefTypeOfImplType, index, &reference)))
        CallServer(type, &ITypeInfo::GetRefTypeInfo, reference, implemented.Receive());
    return implemented;
}

ComPtr<ITypeInfo> DispatchViewOf(ITypeInfo& type) {
    const CTypeAttr attributes(type);
    if (!attributes)
        return {};
    if (attributes->typekind == TKIND_INTERFACE) {
        // An interface that is not dual has no type at this index; the lookup then comes back
        // empty and the interface itself is returned.
        if (ComPtr<ITypeInfo> dispatchSide = ImplementedType(type, Itself))
            return dispatchSide;
    }
    return ComPtr<ITypeInfo>(&type);
}

CTypeRead::CTypeRead(ComPtr<ITypeInfo> read) : type(std::move(read)) {
    if (!type)
        return;
    owned = std::make_unique<const CTypeAttr>(*type);
    // This points at what the heap-held descriptor borrowed, so it stays good when the object is
    // moved. It stays null on a refusal, which makes the whole read empty.
    if (*owned)
        attributes = &**owned;
}

CTypeRead VtableSideOf(const CTypeRead& type) {
    if (!type)
        return {};
    const TYPEATTR& attributes = type.Attributes();
    // The result only borrows these attributes, so the argument must outlive it. The dual case
    // below reads attributes of its own and keeps them.
    if (attributes.typekind == TKIND_INTERFACE)
        return CTypeRead(type.Type(), attributes);
    if (attributes.typekind == TKIND_DISPATCH && (attributes.wTypeFlags & TYPEFLAG_FDUAL))
        return CTypeRead(ImplementedType(type.Type(), Itself));
    return {};
}

HRESULT GetTypeLibName(ITypeLib& library, CXString& name) {
    return ReadName(library, Itself, name);
}

CXString QualifiedNameOf(ITypeInfo& type) {
    ComPtr<ITypeLib> library;
    UINT index = 0;
    CXString libraryName;
    CXString typeName;
    // The library knows the type by the index that comes back with it, so one call serves both
    // names.
    if (FAILED(CallServer(type, &ITypeInfo::GetContainingTypeLib, library.Receive(), &index)) ||
        !library || FAILED(ReadName(*library, index, typeName)))
        return {};
    // A failure here is let pass, and the type's name is still returned after the dot.
    GetTypeLibName(*library, libraryName);
    return libraryName + "." + typeName;
}

CXString MemberNameOf(ITypeInfo& type, MEMBERID member) {
    CXString name;
    ReadName(type, member, name);
    return name;
}

std::optional<std::vector<CBString>> ParameterNamesOf(ITypeInfo& type, MEMBERID method) {
    std::vector<CBString> names;
    // Reserved before any string is received, so that no push_back below has to allocate and fail
    // while strings are still unowned.
    names.reserve(MostNames);
    BSTR received[MostNames] = {};
    UINT count = 0;
    if (FAILED(CallServer(type, &ITypeInfo::GetNames, method, received, MostNames, &count)) ||
        count == 0)
        return std::nullopt;

    // The first name is the method's own. It is adopted just to be freed, so a count of 3 gives
    // two parameter names.
    const CBString methodName = CBString::Adopt(received[0]);
    for (UINT i = 1; i < count; ++i)
        names.push_back(CBString::Adopt(received[i]));
    return names;
}
