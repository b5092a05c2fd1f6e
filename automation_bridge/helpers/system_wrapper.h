#pragma once

#include <initializer_list>
#include <utility>

#include "automation_bridge/lingo/list_ref.h"
#include "automation_bridge/wrapper/smart_wrapper.h"

// What Windows knows of the process, its windows, the keyboard, the locale and the running objects.
// It holds nothing itself.
class CSystemWrapper final : public CSmartWrapper {
public:
    using CSmartWrapper::CSmartWrapper;

    static constexpr WrapperKind GetKind() { return WrapperKind::System; }

private:
    using NamedNumbers = std::initializer_list<std::pair<const char*, std::int32_t>>;

    void Attach(void*) override {}
    CVariant GetVariant() override { return {}; }
    CXString GetDisplayText() override { return DisplayText("System"); }
    SymbolId GetIlkSymbol() const override { return Sym_String; }
    bool CallClassMethod(CRequest& request) override;
    bool GetClassProperty(CRequest& request) override;

    void Interface(CRequest& request);
    void ListRunningObjects(CRequest& request);
    void ActivateLayout(CRequest& request);
    void LoadLayout(CRequest& request);
    void UnloadLayout(CRequest& request);
    void GetProcessId(CRequest& request);
    void GetHostWindow(CRequest& request);
    void GetLayout(CRequest& request);
    void GetLayoutList(CRequest& request);
    void GetDefaultLocaleInfo(CRequest& request);

    void AddNumbers(const CListRef& list, NamedNumbers numbers) const;
    // A property list that begins with the label.
    CValueHolder DescribeLayout(HKL layout, const char* labelKey, const CXString& label) const;
};
