#pragma once

#include <cstdint>

#include "automation_bridge/wrapper/smart_wrapper.h"

// An IEnumVARIANT that Lingo reads like a list. Reading in order costs one step an element; an
// earlier element rewinds it.
class CEnumWrapper final : public CSmartWrapper {
public:
    using CSmartWrapper::CSmartWrapper;
    ~CEnumWrapper() override { enumerator.ResetGuarded(); }

    static constexpr WrapperKind GetKind() { return WrapperKind::Enumerator; }

private:
    struct Tally {
        std::uint32_t count;
        HRESULT end;  // a failure means that the count is short
    };

    void Attach(void* payload) override;
    CVariant GetVariant() override { return CVariant(static_cast<IUnknown*>(enumerator.Get())); }
    CXString GetDisplayText() override;
    SymbolId GetIlkSymbol() const override { return Sym_List; }
    bool CallClassMethod(CRequest& request) override;
    bool GetClassProperty(CRequest& request) override;

    void GetAt(CRequest& request);
    void Count(CRequest& request);

    void Reset();
    HRESULT Next(CVariant& element);
    void SkipTo(std::uint32_t wanted);
    Tally CountElements();

    ComPtr<IEnumVARIANT> enumerator;
    std::uint32_t position = 0;  // elements taken or skipped since the last Reset
    bool hasSkipped = false;     // perhaps beyond the end, so `position` is no count of elements
};
