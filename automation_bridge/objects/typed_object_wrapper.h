#pragma once

#include "automation_bridge/objects/member_wrapper.h"

// A COM object called through its type information, so that it needs no IDispatch. It begins either
// as a type of a library, without an object, or as a plain IUnknown, without a type.
class CTypedObjectWrapper final : public CMemberWrapper {
public:
    using CMemberWrapper::CMemberWrapper;
    ~CTypedObjectWrapper() override { instance.ResetGuarded(); }

    static constexpr WrapperKind GetKind() { return WrapperKind::TypedObject; }

private:
    // The first payload is the type, every later one an instance.
    void Attach(void* payload) override;
    CVariant GetVariant() override { return CVariant(instance.Get()); }
    CXString GetDisplayText() override;
    bool CallCommonMethod(CRequest& request) override;
    bool GetCommonProperty(CRequest& request) override;
    bool SetCommonProperty(CRequest& request) override;

    const CMemberEntry* FindMember(HostSymbol name) override;
    HRESULT Invoke(DISPID dispid, WORD flags, DISPPARAMS& parameters, VARIANT* result,
                   EXCEPINFO& exception, UINT& badArgument) override;

    void Interface(CRequest& request);
    void New(CRequest& request);
    void GetInterfaceName(CRequest& request);
    void GetTypeLib(CRequest& request);
    void GetPtr(CRequest& request);
    void SetPtr(CRequest& request);

    void AttachType(ITypeInfo& type);
    CXString TypeName() const;
    // Where the object comes from: the type's own class, or anywhere.
    enum class Origin { OwnClass, Other };
    ComPtr<IUnknown> QueryTypeInterface(IUnknown& object, Origin origin) const;

    bool attached = false;
    ComPtr<ITypeInfo> typeInfo;       // whose members are called
    ComPtr<ITypeInfo> classTypeInfo;  // the CoClass, if the wrapper was made for one
    bool isDispinterface = false;     // whether `typeInfo` is a pure dispinterface
    ComPtr<IUnknown> instance;        // points to the interface that `typeInfo` describes
};
