/*
 * Has Lingo evaluate an expression for an xtra, then sends that xtra a Browse call with an object,
 * or with GUIDs turned into text. The outcome of the lookup and of the latest call are both kept,
 * and Note words them as one line.
 */
#include "automation_bridge/objects/vistomar.h"

#include "automation_bridge/base/task_string.h"
#include "automation_bridge/wrapper/help_text.h"

CVistomar::CVistomar(const CSmartWrapper& wrapper) : wrapper(wrapper), xtra(wrapper.NewValue()) {
    CValueHolder expression = wrapper.NewValue();
    expression.SetTextRaw(R"(xtra("Vistomar"))");
    isInstalled =
        wrapper.InvokeHandler(wrapper.session->GetSymbol(Sym_Value), {expression.Get()}, &xtra);
}

void CVistomar::Browse(const HostValue& object) {
    Send({xtra.Get(), object});
}

void CVistomar::Browse(const GUID& library) {
    // The temporary holder lives until the whole statement ends, so its value is there throughout
    // the call.
    Send({xtra.Get(), TextOf(library).Get()});
}

void CVistomar::Browse(const GUID& library, const GUID& type) {
    Send({xtra.Get(), TextOf(library).Get(), TextOf(type).Get()});
}

CXString CVistomar::Note(std::string_view subject) const {
    // The lookup is tested first, since hasShown is false as well when there was no xtra to call.
    const char* outcome = !isInstalled ? "Use Vistomar xtra"
                          : hasShown   ? "Vistomar xtra is invoked"
                                       : "Vistomar xtra failed";
    return Concatenate(outcome, " to show wrapped ", subject, " description\n");
}

CValueHolder CVistomar::TextOf(const GUID& guid) const {
    CValueHolder text = wrapper.NewValue();
    text.SetTextRaw(GuidToText(guid).c_str());
    return text;
}

void CVistomar::Send(std::initializer_list<HostValue> args) {
    CValueHolder answer = wrapper.NewValue();
    hasShown = wrapper.InvokeHandler(wrapper.session->GetSymbol(Sym_Browse), args, &answer) &&
               answer.Ref().Is(HostValueInteger) && answer.Ref().ToInteger() != 0;
}
