#pragma once

#include <windows.h>

#include <oaidl.h>

#include <optional>
#include <vector>

#include "automation_bridge/base/bstring.h"
#include "automation_bridge/base/com_ptr.h"

// Reading type information. What cannot be had comes back empty.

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
// one that does not hold together, which nothing is then given to read.
template <class Owner, class Descriptor, auto Get, auto Return>
class CDescriptor {
public:
    template <class... Index>
    explicit CDescriptor(Owner& source, Index... index)
        : owner(&source), result((source.*Get)(index..., &descriptor)) {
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

// Shows `visit` the type and then each of its bases, nearest first, each with its attributes,
// for as long as it answers true, and at most MostBases bases.
template <class Visit>
BasesWalked WalkBases(ITypeInfo& type, Visit visit) {
    ComPtr<ITypeInfo> level(&type);
    for (int bases = 0;; ++bases) {
        const CTypeAttr attributes(*level);
        if (!attributes)
            return BasesWalked::Unreadable;
        if (!visit(*level, *attributes))
            return BasesWalked::Stopped;
        if (bases == MostBases)
            return BasesWalked::Endless;
        level = ImplementedType(*level, 0);
        if (!level)
            return BasesWalked::Unreadable;
    }
}

// The dispatch side of a dual interface; any other type as it is.
ComPtr<ITypeInfo> DispatchViewOf(ITypeInfo& type);
// The vtable side of an interface: the interface itself, or the other side of a dual dispatch
// interface. None for a pure dispatch interface, which is called through Invoke alone.
ComPtr<ITypeInfo> VtableSideOf(ITypeInfo& type);

// Names are in the system code page.
HRESULT GetTypeLibName(ITypeLib& library, CXString& name);
// "Library.Type"
CXString QualifiedNameOf(ITypeInfo& type);
CXString MemberNameOf(ITypeInfo& type, MEMBERID member);
// Nothing when the names cannot be had; an empty row for a method without parameters.
std::optional<std::vector<CBString>> ParameterNamesOf(ITypeInfo& type, MEMBERID method);
