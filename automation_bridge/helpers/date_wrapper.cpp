#include "automation_bridge/helpers/date_wrapper.h"

#include <bit>
#include <cmath>

#include "automation_bridge/wrapper/help_text.h"

namespace {

constexpr std::string_view MembersHelp = R"help(-- Supported methods:
FormatDate( optional string strFormat )
 -- Returns the formatted string representation of the date part of wrapped value
 -- strFormat could be something like: "MM'.'dd'.'yyyy" etc.
FormatTime( optional string strFormat )
 -- Returns the formatted string representation of the time part of wrapped value
 -- strFormat could be something like: "hh:mm:ss" etc.
MonthName( integer nMonth, optional boolean bAbbreviated )
 -- Returns the name of the specified month
 -- nMonth: a number from 1 to 12
WeekdayName( integer nDay, optional boolean bAbbreviated, optional integer nFirstDayOfWeek )
 -- Returns the name of the specified day of a week
 -- nDay: 1 = Monday, 2 = Tuesday etc.
 -- nFirstDayOfWeek - the first day of the week, 0 = system default, 1 = Sunday, 2 = Monday etc.

-- Supported properties:
Value -- read, float, gets the float representation of the date/time value
Value -- write, float, string, date, sets the the date/time value
Year -- read, integer, gets the year part of the date/time
Month -- read, integer, gets the month part of the date/time
MonthName -- read, string, gets the month part of the date/time
Weekday -- read, integer, gets the day of week part of the date/time
WeekdayName -- read, string, gets the day of week part of the date/time
Day -- read, integer, gets the day of month part of the date/time
Hour -- read, integer, gets the hour part of the date/time
Minute -- read, integer, gets the minute part of the date/time
Second -- read, integer, gets the second part of the date/time
Millisecond -- read, integer, gets the millisecond part of the date/time

-- Local to universal time conversion:
Local -- read, returns the new wrapper with date/time shifted to the local time zone
Universal -- read, returns the new wrapper with date/time shifted to universal time zone

)help";

constexpr int MonthsInYear = 12;
constexpr int DaysInWeek = 7;
constexpr int WeekFromMonday = 2;

// 1/1440, one unit below the nearest double. Shifted dates that titles have stored depend on it.
constexpr double DaysPerMinute = std::bit_cast<double>(0x3F46C16C16C16C16ULL);

// Minutes to add to local time, as they are now, whatever the date.
struct TimeZoneBias {
    LONG ofZone = 0;
    LONG ofSeason = 0;
};

TimeZoneBias CurrentBias() {
    TIME_ZONE_INFORMATION zone{};
    switch (GetTimeZoneInformation(&zone)) {
    case TIME_ZONE_ID_UNKNOWN:
        return {zone.Bias, 0};
    case TIME_ZONE_ID_STANDARD:
        return {zone.Bias, zone.StandardBias};
    case TIME_ZONE_ID_DAYLIGHT:
        return {zone.Bias, zone.DaylightBias};
    default:
        return {};
    }
}

DATE ShiftToUniversal(DATE local) {
    const TimeZoneBias bias = CurrentBias();
    return local + (bias.ofZone + bias.ofSeason) * DaysPerMinute;
}

DATE ShiftToLocal(DATE universal) {
    const TimeZoneBias bias = CurrentBias();
    return universal - bias.ofZone * DaysPerMinute - bias.ofSeason * DaysPerMinute;
}

CXString NameOfMonth(int month, bool abbreviated) {
    CBString name;
    ThrowIfFailed(VarMonthName(month, abbreviated, 0, name.Receive()));
    return name.ToText();
}

CXString NameOfWeekday(int weekday, bool abbreviated, int firstDay) {
    CBString name;
    ThrowIfFailed(VarWeekdayName(weekday, abbreviated, firstDay, 0, name.Receive()));
    return name.ToText();
}

// A date that the system can break into parts, as every date that Lingo sets must be.
DATE Splittable(DATE date) {
    if (SYSTEMTIME parts; !std::isfinite(date) || !VariantTimeToSystemTime(date, &parts))
        IssueComError(DISP_E_OVERFLOW);
    return date;
}

// With the user's regional settings. An empty text is no date.
DATE ParseDate(const CXString& text) {
    const CVariant source = text.empty() ? CVariant::OfType(VT_NULL) : CVariant(CBString(text));
    return CVariant::ConvertedFrom(source, VT_DATE).date;
}

}  // namespace

void CDateWrapper::Attach(void* payload) {
    if (payload)
        SetDate(*static_cast<const DATE*>(payload));
}

void CDateWrapper::SetDate(DATE newDate) {
    date = newDate;
    if (SYSTEMTIME split; std::isfinite(date) && VariantTimeToSystemTime(date, &split))
        parts = split;
}

// A date beyond OLE's range shows as its number.
CXString CDateWrapper::GetDisplayText() {
    CVariant text = GetVariant();
    const bool isShown = std::isfinite(date) && SUCCEEDED(text.ChangeType(VT_BSTR));
    return DisplayText("Date/Time, " +
                       (isShown ? FromWide(ViewOf(text.bstrVal)) : Format("%g", date)));
}

bool CDateWrapper::CallClassMethod(CRequest& request) {
    static constexpr Member<CDateWrapper> Methods[] = {
        {Sym_Interface, &CDateWrapper::Interface},
        {Sym_FormatDate, &CDateWrapper::FormatDateOrTime},
        {Sym_FormatTime, &CDateWrapper::FormatDateOrTime},
        {Sym_MonthName, &CDateWrapper::MonthName},
        {Sym_WeekdayName, &CDateWrapper::WeekdayName},
    };
    return Run(Methods, request);
}

bool CDateWrapper::GetClassProperty(CRequest& request) {
    static constexpr Member<CDateWrapper> Properties[] = {
        {Sym_Value, &CDateWrapper::GetValue},
        {Sym_Year, &CDateWrapper::GetField<&SYSTEMTIME::wYear>},
        {Sym_Month, &CDateWrapper::GetField<&SYSTEMTIME::wMonth>},
        {Sym_Weekday, &CDateWrapper::GetField<&SYSTEMTIME::wDayOfWeek>},
        {Sym_Day, &CDateWrapper::GetField<&SYSTEMTIME::wDay>},
        {Sym_Hour, &CDateWrapper::GetField<&SYSTEMTIME::wHour>},
        {Sym_Minute, &CDateWrapper::GetField<&SYSTEMTIME::wMinute>},
        {Sym_Second, &CDateWrapper::GetField<&SYSTEMTIME::wSecond>},
        {Sym_Millisecond, &CDateWrapper::GetField<&SYSTEMTIME::wMilliseconds>},
        {Sym_MonthName, &CDateWrapper::GetMonthName},
        {Sym_WeekdayName, &CDateWrapper::GetWeekdayName},
        {Sym_Local, &CDateWrapper::GetLocal},
        {Sym_Universal, &CDateWrapper::GetUniversal},
    };
    return request.args.Count() == 0 && Run(Properties, request);
}

bool CDateWrapper::SetClassProperty(CRequest& request) {
    static constexpr Member<CDateWrapper> Properties[] = {{Sym_Value, &CDateWrapper::SetValue}};
    return request.args.Count() == 0 && Run(Properties, request);
}

void CDateWrapper::Interface(CRequest& request) {
    AnswerHelp(request, HelpHeader("Date/Time"), MembersHelp);
}

void CDateWrapper::FormatDateOrTime(CRequest& request) {
    request.args.ExpectCount(0, 1);
    const CXString picture = request.args.Has(0) ? request.args[0].ExpectText() : "";
    const auto format = [&](char* buffer, int size) {
        const int length = (request.name == Sym_FormatDate ? GetDateFormatA : GetTimeFormatA)(
            LOCALE_USER_DEFAULT, 0, &parts, picture.empty() ? nullptr : picture.c_str(), buffer,
            size);
        if (length == 0)
            ThrowLastError();
        return length;
    };
    CXString text(format(nullptr, 0), '\0');
    format(text.data(), text.size());
    request.result.SetText(UpToFirstZero(text));
}

void CDateWrapper::MonthName(CRequest& request) {
    request.args.ExpectCount(1, 2, 2);
    const bool abbreviated = request.args.IntegerOr(1, 0) != 0;
    const int month = request.args[0].ExpectIntegerIn(1, MonthsInYear);
    request.result.SetText(NameOfMonth(month, abbreviated));
}

void CDateWrapper::WeekdayName(CRequest& request) {
    request.args.ExpectCount(1, 3, 2);
    const bool abbreviated = request.args.IntegerOr(1, 0) != 0;
    const int firstDay = request.args.IntegerOr(2, 0);
    const int weekday = request.args[0].ExpectIntegerIn(1, DaysInWeek);
    if (firstDay < 0)
        throw HostFailure{HostErrBadValue};
    request.result.SetText(NameOfWeekday(weekday, abbreviated, firstDay));
}

void CDateWrapper::GetValue(CRequest& request) {
    request.result.SetFloat(date);
}

void CDateWrapper::SetValue(CRequest& request) {
    const CValueRef& value = request.value;
    const auto newDate = [&]() -> DATE {
        switch (value.KindOf()) {
        case HostValueInteger:
            return value.ToInteger();
        case HostValueFloat:
            return value.ToFloat();
        case HostValueString:
            return ParseDate(value.ToText());
        case HostValueDate:
            return LingoDateToOleDate(value);
        default:
            throw HostFailure{HostErrBadValue};
        }
    };
    SetDate(Splittable(newDate()));
}

template <WORD SYSTEMTIME::*Field>
void CDateWrapper::GetField(CRequest& request) {
    request.result.SetInteger(parts.*Field);
}

void CDateWrapper::GetMonthName(CRequest& request) {
    request.result.SetText(NameOfMonth(parts.wMonth, false));
}

void CDateWrapper::GetWeekdayName(CRequest& request) {
    const int weekday = parts.wDayOfWeek == 0 ? DaysInWeek : parts.wDayOfWeek;
    request.result.SetText(NameOfWeekday(weekday, false, WeekFromMonday));
}

void CDateWrapper::GetLocal(CRequest& request) {
    RequireMade(
        NewDateWrapperValue(*this, Splittable(ShiftToLocal(date)), request.result, &settings),
        Sym_Date);
}

void CDateWrapper::GetUniversal(CRequest& request) {
    RequireMade(
        NewDateWrapperValue(*this, Splittable(ShiftToUniversal(date)), request.result, &settings),
        Sym_Date);
}
