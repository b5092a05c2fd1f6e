#pragma once

#include <windows.h>

#include <oaidl.h>

#include <cstddef>
#include <functional>
#include <memory>
#include <vector>

#include "automation_bridge/session/type_description.h"

// The description that a source's calls are laid out by, read once. That is its own, or for a
// source whose connection point is in another apartment the library registered here: the source's
// apartment calls the sink through the stub registered here for the interface that it asks the
// sink for, which lays out the calls as that library describes that interface, whatever the
// source's own description says. A point of this apartment may call the sink itself, by the
// source's own description, or hand it on to another apartment, whose calls then come through
// that stub: where the library registered here describes the interface, both descriptions must
// lay out the calls alike.
class CSourceDescription {
public:
    // The attributes are those that the connection read, and stay the caller's. The point is the
    // connection point that the sink is given to, which asks it for `sourceIid`.
    CSourceDescription(ITypeInfo& source, const TYPEATTR& attributes, const IID& sourceIid,
                       IUnknown& point);

    enum class Calls {
        ThroughInvoke,  // a pure dispatch interface: through IDispatch alone
        ThroughVtable,  // an interface or a dual one, whose table a caller may call
        // The description that the calls come by cannot be read, or for a source in another
        // apartment cannot be had, or for a point here is of another kind than the registered one;
        // or a read of the lookup of the registered one failed
        Unknown,
    };
    Calls HowCallsCome() const;

    // The source's own description.
    const CTypeRead& Own() const { return own; }
    // The one that the calls come by: the registered one where the calls come through a stub,
    // else the own.
    const CTypeRead& CalledBy() const { return isRegistered ? registered : own; }
    // Whether the calls come through a stub, by the registered library rather than by the own
    // description.
    bool IsRegistered() const { return isRegistered; }
    // The registered description where the calls come by the own one and may also come through a
    // stub; none where the library registered here does not describe the interface, or the calls
    // come through a stub alone.
    const CTypeRead* AlsoCalledBy() const {
        return !isRegistered && registered ? &registered : nullptr;
    }

private:
    CTypeRead own;
    bool isRegistered = false;
    // Whether the lookup of the registered description, and the read of its attributes, went
    // through: only then is it for sure that the library registered here does or does not
    // describe the interface.
    bool isLookedUp = false;
    CTypeRead registered;  // empty where none is registered here, or it is not looked up
};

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
    // own counts. None also where the calls come by the registered library and the source's own
    // description gives one of the methods that both have, the first ones, other bytes, or cannot
    // be made into a table: neither can then be trusted. None too where the calls come by the own
    // description and may also come through a stub, and the registered description cannot be made
    // into a table, or the methods that both have, the first ones, are not each called and
    // delivered alike: the stub would call the table otherwise than a caller here. Either
    // description may have more methods after those; the registered description's, which the stub
    // calls, are then the table's too, and none is made where one of those has the ID of a method
    // of the own.
    //
    // Each method of the table is shown to `event` as it was read for the table, with the type
    // that describes it, so that the events that the table delivers are known from that same read;
    // none is made where `event` answers false for one.
    using MethodRead = std::function<bool(ITypeInfo& type, const FUNCDESC& method)>;
    static std::unique_ptr<CEventVtable> Make(IDispatch& sink, const CSourceDescription& source,
                                              const MethodRead& event);

    // What the source is given as its interface.
    void* Interface() { return this; }
    // Whether the other table takes the same arguments at every slot, of the same types, and
    // delivers them as the same events.
    bool MakesSameCalls(const CEventVtable& other) const;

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
