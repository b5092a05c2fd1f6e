#pragma once

#include <windows.h>

#include <oaidl.h>

#include <cstddef>
#include <memory>
#include <vector>

// A source interface's own vtable, for a sink that has only IDispatch's. Each method of the
// interface takes its arguments from the stack as its type declares them and hands them to the
// sink's Invoke, under the method's DISPID, as the VARIANTs that a caller of Invoke would pass:
// by-reference parameters as references to the caller's storage, which is cleared first where the
// method only fills it, refused or not. The identity, the counts and the members of IDispatch are
// the sink's. It lives as long as the sink, which owns it.
class CEventVtable {
public:
    // None when a method's arguments cannot be measured, its result does not come back in eax
    // alone, or the slots do not add up: a method at a slot of a base (IUnknown's and IDispatch's
    // among them), two methods at one slot, an offset that is no whole slot, a slot with no method
    // or beyond the last entry, or bases that do not end. A source could then call a method that
    // leaves its stack, or the x87 registers, out of balance, or an event in place of the sink's
    // own counts. A description from another apartment is served as the library registered here
    // describes the interface, which is how a stub calls; none when the two differ in the bytes
    // of a call.
    static std::unique_ptr<CEventVtable> Make(IDispatch& sink, ITypeInfo& vtableSide);

    // What the source is given as its interface.
    void* Interface() { return this; }

    struct Argument;
    struct Output;
    struct Method;
    CEventVtable(IDispatch& sink, std::vector<const void*> slots, std::vector<Method> methods);
    CEventVtable(const CEventVtable&) = delete;
    CEventVtable& operator=(const CEventVtable&) = delete;
    ~CEventVtable();

    IDispatch& Sink() const { return *sink; }
    // For the entry of a method's slot: what the method returns, and the bytes that its arguments
    // take on the stack, `this` not counted.
    HRESULT Serve(UINT slot, const std::byte* arguments) const noexcept;
    UINT StackBytesOf(UINT slot) const;

private:
    // The event's delivery through the sink's Invoke, and what came of it.
    HRESULT Deliver(const Method& method, const std::byte* arguments) const noexcept;

    const void* const* vtable;  // first, where a caller of COM looks for it
    IDispatch* sink;
    std::vector<const void*> slots;
    std::vector<Method> methods;  // by slot
};
