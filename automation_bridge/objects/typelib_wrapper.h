/*
 * Declares the wrapper that holds one ITypeLib pointer and answers to the kind TypeLib. The base
 * class supplies the constructors, while the overrides here supply the variant, text, property
 * names, method calls and property reads that belong to a library.
 */
#pragma once

#include "automation_bridge/wrapper/smart_wrapper.h"

// A type library. Each of its types is a property, which gives a typed-object wrapper.
class CTypeLibWrapper final : public CSmartWrapper {
public:
    using CSmartWrapper::CSmartWrapper;

    static constexpr WrapperKind GetKind() { return WrapperKind::TypeLib; }

private:
    void Attach(void* payload) override;
    CVariant GetVariant() override { return CVariant(static_cast<IUnknown*>(typeLib.Get())); }
    CXString GetDisplayText() override;
    void GetPropertyNames(CGrowArray<HostSymbol>& names) const override;
    bool CallClassMethod(CRequest& request) override;
    bool GetClassProperty(CRequest& request) override;

    void Interface(CRequest& request);
    void Load(CRequest& request);
    void GetName(CRequest& request);
    void GetGuid(CRequest& request);
    void GetType(CRequest& request);

    ComPtr<ITypeLib> typeLib;
};
