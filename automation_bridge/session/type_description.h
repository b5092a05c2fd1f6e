#pragma once

#include <windows.h>

#include <oaidl.h>

#include <memory>
#include <optional>
#include <vector>

#include "automation_bridge/base/bstring.h"
#include "automation_bridge/base/com_ptr.h"

// Reading type information. What cannot be had comes back empty. A type's code is its server's,
// so every call into it runs inside a guard of its own (CallServer).

// A damaged library can make a type hold itself: a pointer that points to itself, an array of
// itself, an alias that stands for itself, or a chain of them deeper than a stack could follow.
// A reader goes at most this many levels into a type, pointers, arrays and aliases together.
constexpr int MostTypeLevels = 64;

// Whether a description holds together: every type that it holds ends within MostTypeLevels
// levels, and every pointer that leads there, or to its parameters or value, is there.
bool IsWhole(const TYPEDESC& type);
bool IsWhole(const TYPEATTR& attributes);
bool IsWhole(const FUNCDESC& function);
bool IsWhole(const VARDESC& variable);
inline bool IsWhole(const TLIBATTR&) {
    return true;
}

// Borrows a descriptor from its owner and hands it back. Empty when the owner refused it, or gave
// one that does not hold together, which nothing is then given to read. The owner's code runs
// inside a guard of its own: a crash while it lends is raised at the borrowing.
template <class Owner, class Descriptor, auto Get, auto Return>
class CDescriptor {
public:
    template <class... Index>
    explicit CDescriptor(Owner& source, Index... index)
        : owner(&source), result(CallServer(source, Get, index..., &descriptor)) {
        if (FAILED(result))
            descriptor = nullptr;
        else if (descriptor && !IsWhole(*descriptor))
            result = TYPE_E_INVDATAREAD;
    }
    CDescriptor(const CDescriptor&) = delete;
    CDescriptor& operator=(const CDescriptor&) = delete;
    // The owner's code may fault as it frees what it gave: a proxy's does for a pointer that its
    // descriptor left out. That leaves the owner's memory, and nothing of ours.
    ~CDescriptor() {
        if (descriptor)
            IgnoringErrors([this] { (owner.Get()->*Return)(descriptor); });
    }

    explicit operator bool() const { return SUCCEEDED(result) && descriptor; }
    HRESULT Result() const { return result; }
    // Raises the owner's refusal.
    const Descriptor* operator->() const {
        if (!*this)
            IssueComError(FAILED(result) ? result : E_POINTER);
        return descriptor;
    }
    const Descriptor& operator*() const { return *operator->(); }

private:
    ComPtr<Owner> owner;
    Descriptor* descriptor = nullptr;
    HRESULT result;
};

using CTypeAttr =
    CDescriptor<ITypeInfo, TYPEATTR, &ITypeInfo::GetTypeAttr, &ITypeInfo::ReleaseTypeAttr>;
using CFuncDesc =
    CDescriptor<ITypeInfo, FUNCDESC, &ITypeInfo::GetFuncDesc, &ITypeInfo::ReleaseFuncDesc>;
using CVarDesc =
    CDescriptor<ITypeInfo, VARDESC, &ITypeInfo::GetVarDesc, &ITypeInfo::ReleaseVarDesc>;
using CTLibAttr =
    CDescriptor<ITypeLib, TLIBATTR, &ITypeLib::GetLibAttr, &ITypeLib::ReleaseTLibAttr>;

ComPtr<ITypeInfo> TypeInfoOf(const ComPtr<IDispatch>& object);
ComPtr<ITypeLib> LibraryOf(ITypeInfo& type);
// A base of an interface, or an interface of a class.
ComPtr<ITypeInfo> ImplementedType(ITypeInfo& type, UINT index);
// How a walk over an interface and its bases ended.
enum class BasesWalked {
    Stopped,     // where the visitor asked
    Unreadable,  // at a type whose attributes or base could not be had
    Endless,     // after MostBases bases
};

// A damaged library can make an interface its own base, or a base of one of its bases.
constexpr int MostBases = 64;

// A type as one read of its attributes gives it, so that all that is decided of the type agrees.
// Empty when the attributes cannot be had.
class CTypeRead {
public:
    CTypeRead() = default;
    // Reads the attributes.
    explicit CTypeRead(ComPtr<ITypeInfo> type);
    // Attributes read already, which the caller keeps for as long as this lives.
    CTypeRead(ITypeInfo& type, const TYPEATTR& attributes) : type(&type), attributes(&attributes) {}

    explicit operator bool() const { return attributes != nullptr; }
    ITypeInfo& Type() const { return *type; }
    const TYPEATTR& Attributes() const { return *attributes; }

private:
    ComPtr<ITypeInfo> type;
    std::unique_ptr<const CTypeAttr> owned;
    const TYPEATTR* attributes = nullptr;
};

// Shows `visit` the type and then each of its bases, nearest first, each with its attributes,
// for as long as it answers true, and at most MostBases bases. The type is shown with the
// attributes read of it already.
template <class Visit>
BasesWalked WalkBases(const CTypeRead& type, Visit visit) {
    if (!type)
        return BasesWalked::Unreadable;
    if (!visit(type.Type(), type.Attributes()))
        return BasesWalked::Stopped;
    ComPtr<ITypeInfo> level(&type.Type());
    for (int bases = 1; bases <= MostBases; ++bases) {
        level = ImplementedType(*level, 0);
        if (!level)
            return BasesWalked::Unreadable;
        const CTypeAttr attributes(*level);
        if (!attributes)
            return BasesWalked::Unreadable;
        if (!visit(*level, *attributes))
            return BasesWalked::Stopped;
    }
    return BasesWalked::Endless;
}
template <class Visit>
BasesWalked WalkBases(ITypeInfo& type, Visit visit) {
    return WalkBases(CTypeRead(ComPtr<ITypeInfo>(&type)), visit);
}

// Whether the type is called through IDispatch alone. The dispatch side of a dual interface is
// not: its members may also be called through the interface's table.
inline bool IsPureDispinterface(const TYPEATTR& attributes) {
    return attributes.typekind == TKIND_DISPATCH && !(attributes.wTypeFlags & TYPEFLAG_FDUAL);
}

// The dispatch side of a dual interface; any other type as it is.
ComPtr<ITypeInfo> DispatchViewOf(ITypeInfo& type);
// The vtable side of an interface: the interface itself, or the other side of a dual dispatch
// interface, read once. Empty for any other type, a pure dispatch interface among them, and for a
// dual whose other side cannot be read.
CTypeRead VtableSideOf(const CTypeRead& type);

// Names are in the system code page.
HRESULT GetTypeLibName(ITypeLib& library, CXString& name);
// "Library.Type"
CXString QualifiedNameOf(ITypeInfo& type);
CXString MemberNameOf(ITypeInfo& type, MEMBERID member);
// Nothing when the names cannot be had; an empty row for a method without parameters.
std::optional<std::vector<CBString>> ParameterNamesOf(ITypeInfo& type, MEMBERID method);
