/*
 * Declares the wrapper that owns one key handle and the label shown for it. Requests enter through
 * the overrides and go on to the handlers. The Expect helpers and Store are shared between
 * handlers, so that Value, GetAt and SetAt treat an index the same way.
 */
#pragma once

#include "automation_bridge/helpers/registry_access.h"
#include "automation_bridge/wrapper/smart_wrapper.h"

// One open registry key. A value is known by its name, or by its position counted from 1.
class CRegistryWrapper final : public CSmartWrapper {
public:
    using CSmartWrapper::CSmartWrapper;

    static constexpr WrapperKind GetKind() { return WrapperKind::RegistryKey; }

private:
    // The default values are what a script gets when it leaves the access arguments out.
    struct Access {
        REGSAM mask = KEY_ALL_ACCESS;
        bool createIfMissing = true;
    };
    // Where Open starts from: a root key or the key of another wrapper.
    struct Parent {
        HKEY key;  // stays its owner's
        CXString name;
    };

    // The payload is an open HKEY, and this wrapper becomes its owner.
    void Attach(void* payload) override { SetKey(OwnedRegistryKey(static_cast<HKEY>(payload))); }
    CVariant GetVariant() override;
    CXString GetDisplayText() override;
    void GetPropertyNames(CGrowArray<HostSymbol>& names) const override;
    std::optional<std::int32_t> CountItems(SymbolId property) override;
    bool CallClassMethod(CRequest& request) override;
    bool GetClassProperty(CRequest& request) override;
    bool SetClassProperty(CRequest& request) override;

    void Interface(CRequest& request);
    void Open(CRequest& request);
    void OpenSubKey(CRequest& request);
    void CreateSubKey(CRequest& request);
    void DeleteSubKey(CRequest& request);
    void DeleteValue(CRequest& request);
    void GetAt(CRequest& request);
    void SetAt(CRequest& request);
    void GetCount(CRequest& request);
    void GetName(CRequest& request);
    void SetName(CRequest& request);
    void GetValue(CRequest& request);
    void SetValue(CRequest& request);
    void GetValueType(CRequest& request);
    void GetNames(CRequest& request);

    void SetKey(OwnedRegistryKey newKey);
    // Takes the handle by value, so the caller has to move it in and gives up its ownership.
    void AnswerSubKey(CRequest& request, OwnedRegistryKey subKey, const CXString& name) const;
    Parent ExpectParent(const CValueRef& parent) const;
    Access ExpectAccess(const CValueRef& type, const CValueRef& createIfMissing) const;
    CXString ExpectValueName(const CArguments& indexes) const;
    DWORD ExpectValueType(const CValueRef& type) const;
    // REG_NONE as givenType means that no type was asked for.
    void Store(const CXString& name, const CValueRef& value, DWORD givenType) const;

    // Replaced only through SetKey, from Attach when the wrapper is set up and from Open later on.
    OwnedRegistryKey key;
    CXString keyName;  // only a label
};
