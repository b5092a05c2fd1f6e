#pragma once

#include <string>

#include "automation_bridge/entry/busy_message_filter.h"
#include "automation_bridge/lingo/arguments.h"
#include "automation_bridge/lingo/xtra_services.h"
#include "automation_bridge/session/com_session.h"

// What Lingo reaches as xtra("Tamberlo"). Its filter is the thread's message filter for as long as
// it lives.
class CScriptObject final : public CScriptObjectBase {
public:
    explicit CScriptObject(InstanceHeader& instance);
    ~CScriptObject() override;

    static std::string MethodTableText();

    // An error that ends a method goes to the Message window, and the statement fails.
    HRESULT Call(CallInfo& call) override;

private:
    struct MethodCall {
        const CallInfo& info;
        CArguments args;
        CValueHolder result;  // the host's is left alone while this is empty
    };
    struct Table;

    void New(MethodCall& call);
    void Init(MethodCall& call);
    void CreateObject(MethodCall& call);
    void GetObject(MethodCall& call);
    void GetObject2(MethodCall& call);
    void Version(MethodCall& call);
    void SetBusyHandler(MethodCall& call);
    void CreateWrapper(MethodCall& call);

    // Answers with the text that says so when COM is not available.
    bool RequireCom(MethodCall& call) const;
    // A wrapper of the object, or the text that says why there is none.
    void AnswerObject(MethodCall& call, HRESULT outcome, const ComPtr<IDispatch>& object) const;
    bool NewWrapperOfType(SymbolId type, CValueHolder& out) const;

    CValueHolder busyHandler;
    const ComPtr<CComSession> session;
    const ComPtr<CBusyMessageFilter> filter;
};
