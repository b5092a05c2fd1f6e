/*
 * Turns the methods of an event source's type description into a map from DISPID to Lingo handler
 * and parameter symbols, in which the sink looks up each event it delivers.
 */
#include "automation_bridge/objects/event_map.h"

#include "automation_bridge/lingo/host_text.h"
#include "automation_bridge/session/type_description.h"

namespace {

// An object without a `quit` handler would leave the event to Lingo's own, which ends the title.
CXString HandlerName(const CXString& eventName) {
    return CompareTextA(eventName, "quit", NORM_IGNORECASE) == 0 ? "_quit" : eventName;
}

CGrowArray<HostSymbol> ParameterSymbols(IHostValues& values, ITypeInfo& source, MEMBERID event) {
    CGrowArray<HostSymbol> symbols;
    if (const auto names = ParameterNamesOf(source, event)) {
        for (const CBString& name : *names) {
            if (const auto symbol = WideToLingoSymbol(values, ViewOf(name.Get())))
                symbols.Append(*symbol);
        }
    }
    return symbols;
}

}  // namespace

bool CEventMap::Add(IHostValues& values, ITypeInfo& type, const FUNCDESC& method) {
    const auto handler = NameToSymbol(values, HandlerName(MemberNameOf(type, method.memid)));
    // SlotsOf gives up the whole vtable on this false, while BuildEventMap ignores it and goes on
    // to the next method.
    if (!handler)
        return false;
    Event event{*handler, {}};
    // A method of another kind keeps an empty list, so KeyOf falls back to Arg1, Arg2 and so on
    // for its arguments.
    if (method.invkind == INVOKE_FUNC)
        event.paramNames = ParameterSymbols(values, type, method.memid);
    events.Insert(method.memid, std::move(event));
    return true;
}

void CEventMap::BuildEventMap(IHostValues& values, ITypeInfo& source, const TYPEATTR& attributes) {
    for (UINT i = 0; i < attributes.cFuncs; ++i) {
        if (const CFuncDesc function(source, i); function)
            Add(values, source, *function);
    }
}
