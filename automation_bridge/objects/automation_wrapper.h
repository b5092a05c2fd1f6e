#pragma once

#include "automation_bridge/objects/event_connection.h"
#include "automation_bridge/objects/member_wrapper.h"

// A COM object reached through IDispatch.
class CAutomationWrapper final : public CMemberWrapper {
public:
    explicit CAutomationWrapper(InstanceHeader& instance);
    ~CAutomationWrapper() override;

    static constexpr WrapperKind GetKind() { return WrapperKind::Automation; }

private:
    void Attach(void* payload) override;
    CVariant GetVariant() override { return CVariant(dispatch.Get()); }
    CXString GetDisplayText() override;
    bool CallCommonMethod(CRequest& request) override;
    bool GetCommonProperty(CRequest& request) override;
    bool SetCommonProperty(CRequest& request) override;

    const CMemberEntry* FindMember(HostSymbol name) override;
    HRESULT Invoke(DISPID dispid, WORD flags, DISPPARAMS& parameters, VARIANT* result,
                   EXCEPINFO& exception, UINT& badArgument) override;
    const CMemberEntry* AskForMember(HostSymbol name);

    void Interface(CRequest& request);
    void GetEventsHandler(CRequest& request);
    void SetEventsHandler(CRequest& request);
    void GetInterfaceName(CRequest& request);
    void GetTypeLib(CRequest& request);

    ComPtr<IDispatch> dispatch;
    CEventConnection events;
};
