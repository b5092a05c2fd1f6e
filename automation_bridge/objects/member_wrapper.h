#pragma once

#include "automation_bridge/lingo/xtra_object.h"
#include "automation_bridge/session/interface_info.h"
#include "automation_bridge/wrapper/smart_wrapper.h"

// A wrapper that Lingo uses as if it were the COM object: every name that is not the wrapper's own
// is a member to call, read or write. The kinds differ in how they find and invoke one.
class CMemberWrapper : public CSmartWrapper {
public:
    using CSmartWrapper::CSmartWrapper;

protected:
    // Null when there is no such member, or no object. The entry is one of `interfaceInfo`'s.
    virtual const CMemberEntry* FindMember(HostSymbol name) = 0;
    virtual HRESULT Invoke(DISPID dispid, WORD flags, DISPPARAMS& parameters, VARIANT* result,
                           EXCEPINFO& exception, UINT& badArgument) = 0;

    // The name without one leading underscore, by which Lingo reaches a member that is hidden
    // behind one of its own words or the wrapper's. Nothing when no name is left.
    std::optional<HostSymbol> WithoutUnderscore(HostSymbol name) const;
    // The property `TypeLib` of an object of this type.
    void AnswerTypeLib(ITypeInfo& type, CRequest& request);

    void GetPropertyNames(CGrowArray<HostSymbol>& names) const final;
    bool CallClassMethod(CRequest& request) final;
    bool GetClassProperty(CRequest& request) final;
    bool SetClassProperty(CRequest& request) final;

    ComPtr<CInterfaceInfo> interfaceInfo;

private:
    // Records a failure, and then gives false.
    bool InvokeAndReport(DISPID dispid, WORD flags, DISPPARAMS parameters, VARIANT* result);
    void ReportInvokeError(HRESULT result, CExceptionInfo& exception);
    void ReplaceEnumeratorByElement(CRequest& request);
    void TakeOverFailure(const CXtraObject& other);
};
