#pragma once

#include "automation_bridge/wrapper/smart_wrapper.h"

// An OLE date: days since 30 December 1899, with the time of day as the fraction.
class CDateWrapper final : public CSmartWrapper {
public:
    explicit CDateWrapper(InstanceHeader& instance) : CSmartWrapper(instance) { SetDate(0); }

    static constexpr WrapperKind GetKind() { return WrapperKind::DateTime; }

private:
    void Attach(void* payload) override;
    CVariant GetVariant() override { return CVariant::OfDate(date); }
    CXString GetDisplayText() override;
    SymbolId GetIlkSymbol() const override { return Sym_String; }
    bool CallClassMethod(CRequest& request) override;
    bool GetClassProperty(CRequest& request) override;
    bool SetClassProperty(CRequest& request) override;

    void Interface(CRequest& request);
    void FormatDateOrTime(CRequest& request);
    void MonthName(CRequest& request);
    void WeekdayName(CRequest& request);
    void GetValue(CRequest& request);
    void SetValue(CRequest& request);
    template <WORD SYSTEMTIME::*Field>
    void GetField(CRequest& request);
    void GetMonthName(CRequest& request);
    void GetWeekdayName(CRequest& request);
    void GetLocal(CRequest& request);
    void GetUniversal(CRequest& request);

    void SetDate(DATE newDate);

    DATE date = 0;
    SYSTEMTIME parts{};  // of the last date that was within OLE's range
};
