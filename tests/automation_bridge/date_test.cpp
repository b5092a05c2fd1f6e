// The Date wrapper. Texts are those of an English system.

#include <limits>

#include "tests/automation_bridge/helper_movie.h"

namespace {

// Thursday, 29 February 2024, 18:00:45.
constexpr double LeapDay = 45351.75 + 45.0 / 86400;

struct DateMovie : HelperMovie {
    using HelperMovie::HelperMovie;

    // Starts from a new wrapper, which holds the current time, and then sets its value. A value
    // that is refused is only recorded, so the date returned would still be the current time.
    Value dateOf(const Value& value) const {
        const Value date = wrapper("Date");
        date.set("Value", value);
        return date;
    }
};

// Weekday counts from 0 for Sunday, as SYSTEMTIME does: 29 February 2024, a Thursday, gives 4.
// WeekdayName, in contrast, counts from 1.
Value PartsOf(const Value& date) {
    const Value parts = List();
    for (const char* part : {"Year", "Month", "Day", "Weekday", "Hour", "Minute", "Second"})
        parts.append(date.get(part));
    return parts;
}

}  // namespace

TEST_CASE_FIXTURE(DateMovie, "a new date is the local time") {
    SYSTEMTIME time;
    DATE now;
    GetLocalTime(&time);
    SystemTimeToVariantTime(&time, &now);
    // The wrapper reads the clock later than the test does, so the two times can only be close,
    // not equal.
    constexpr double Minute = 1.0 / 1440;
    CHECK(std::abs(wrapper("Date").get("Value").real() - now) < Minute);
}

TEST_CASE_FIXTURE(DateMovie, "a date is set from a number, a text or a Lingo date") {
    // Day 0 of an OLE date is 30 December 1899, a Saturday. The fraction is the time of day, so
    // 2.5 is noon on 1 January 1900.
    CHECK(PartsOf(dateOf(0)) == List(1899, 12, 30, 6, 0, 0, 0));
    CHECK(PartsOf(dateOf(2.5)) == List(1900, 1, 1, 1, 12, 0, 0));
    CHECK(PartsOf(dateOf(LeapDay)) == List(2024, 2, 29, 4, 18, 0, 45));
    CHECK(PartsOf(dateOf("2024-02-29 18:00:45")) == List(2024, 2, 29, 4, 18, 0, 45));
    CHECK(dateOf(LeapDay).get("Millisecond") == 0);
    CHECK(dateOf(2).get("Value") == 2.0);
    // 1 January 1970 is day 25569, and 86400 seconds after it make day 25570.
    CHECK(dateOf(Date(86400)).get("Value") == 25570.0);
}

TEST_CASE("a version 7 host counts a second more to the day") {
    DateMovie movie({.version = "7.0"});
    CHECK(movie.dateOf(Date(86401)).get("Value") == 25570.0);
}

TEST_CASE_FIXTURE(DateMovie, "what is no date leaves the date as it was") {
    const Value date = dateOf(2);
    for (const Value& wrong : {Value(""), Value("soon"), Date(INT64_MAX)}) {
        date.set("Value", wrong);
        // Checked before the value is read, because after that successful read there is no failure
        // left on the wrapper.
        CHECK(FAILED(RecordedBy(date)));
        CHECK(date.get("Value") == 2.0);
        CHECK(FailureOf(date) == NoFailure);
    }
    // A value of the wrong type is an error of the statement, unlike the texts above, which are
    // only recorded. The parts of a date can be read but not set.
    CHECK(CODE_OF(date.set("Value", List())) == HostErrBadValue);
    CHECK(CODE_OF(date.set("Value", 1, {1})) == HostErrPropertyNotFound);
    CHECK(CODE_OF(date.set("Year", 2000)) == HostErrPropertyNotFound);
    CHECK(CODE_OF(date.get("Year", {1})) == HostErrPropertyNotFound);
}

TEST_CASE_FIXTURE(DateMovie, "a number beyond all dates keeps the parts and can still be shown") {
    using Limits = std::numeric_limits<double>;
    const Value date = dateOf(LeapDay);
    // OLE dates run from the year 100 to 9999, about -657434 to 2958465. NaN is tried as well
    // because it compares false with either bound.
    for (const double beyond : {1e300, -1e9, Limits::infinity(), Limits::quiet_NaN()}) {
        date.set("Value", beyond);
        CHECK(date.get("Year") == 2024);
        CHECK(date.display().starts_with("< Tamberlo, Date/Time, "));
    }

    // A server may hand over any number as a date, and a date that cannot be split is shown as
    // its number.
    const std::pair<double, const char*> shown[] = {{1e300, "1e+300"},
                                                    {-1e9, "-1e+09"},
                                                    {Limits::infinity(), "inf"},
                                                    {Limits::quiet_NaN(), "nan"}};
    for (const auto& [beyond, text] : shown)
        CHECK(fromCom(Typed(VT_DATE, beyond)).display() ==
              "< Tamberlo, Date/Time, "s + text + " >");
}

TEST_CASE_FIXTURE(DateMovie, "a date that the system cannot split is refused, and recorded") {
    using Limits = std::numeric_limits<double>;
    const Value date = dateOf(LeapDay);
    // The integer takes its own way into the date, so it is tried beside the doubles. Each refusal
    // must leave the old value exactly as it was.
    for (const Value& beyond : {Value(1e300), Value(-1e9), Value(Limits::infinity()),
                                Value(Limits::quiet_NaN()), Value(INT32_MAX)}) {
        date.set("Value", beyond);
        CHECK(FailureOf(date) == SystemFailure(DISP_E_OVERFLOW));
        CHECK(date.get("Value") == LeapDay);
    }

    // 31 December 9999, 23:59, two hours ahead of universal time.
    const Value late = dateOf(2958465 + 1439.0 / 1440);
    const auto zone = PATCH_IMPORT(library.Module(), GetTimeZoneInformation, [](auto* info) {
        *info = {};
        // Universal time is local time plus the bias in minutes. 23:59 and 120 minutes is 01:59 on
        // 1 January 10000, which is no OLE date, while Local subtracts them and stays in 9999.
        info->Bias = 120;
        return TIME_ZONE_ID_UNKNOWN;
    });
    CHECK(late.get("Universal").isVoid());
    CHECK(FailureOf(late) == SystemFailure(DISP_E_OVERFLOW));
    CHECK(late.get("Local").get("Year") == 9999);
}

TEST_CASE_FIXTURE(DateMovie, "dates and times are formatted and named") {
    const Value date = dateOf(LeapDay);
    CHECK(date.call("FormatDate", "dd'.'MM'.'yyyy") == "29.02.2024");
    CHECK(date.call("FormatDate", "yyyy 'é'") == "2024 é");
    CHECK(date.call("FormatTime", "HH:mm:ss") == "18:00:45");
    CHECK(date.call("FormatDate") == "2/29/2024");
    CHECK(date.call("FormatTime", "") == "6:00:45 PM");
    CHECK(date.display() == "< Tamberlo, Date/Time, 2/29/2024 6:00:45 PM >");
    CHECK(date.ilk() == "String");
    CHECK(ListsProperties(date, {}));

    CHECK(date.get("MonthName") == "February");
    CHECK(date.call("MonthName", 12) == "December");
    // A second argument that is not zero, here 5, asks for the short name.
    CHECK(date.call("MonthName", 1, 5) == "Jan");
    CHECK(date.call("WeekdayName", 1, 0, 1) == "Sunday");
    // The third argument says which day the week begins with, 1 being Sunday. Day 1 of a week that
    // begins with day 2 is Monday.
    CHECK(date.call("WeekdayName", 1, 1, 2) == "Mon");
    CHECK(dateOf(1).get("WeekdayName") == "Sunday");
    CHECK(dateOf(2).get("WeekdayName") == "Monday");

    // A first day of 8 passes the wrapper's own checks and is refused further on, so it is
    // recorded; the -1 in the refusals below is an error of the statement.
    CHECK(date.call("WeekdayName", 1, 0, 8).isVoid());
    CHECK(RecordedBy(date) == E_INVALIDARG);
    const auto refused =
        PATCH_IMPORT(library.Module(), GetDateFormatA, Failing(0, ERROR_INVALID_PARAMETER));
    CHECK(date.call("FormatDate").isVoid());
    CHECK(FailureOf(date) == SystemFailure(ERROR_INVALID_PARAMETER));
}

TEST_CASE_FIXTURE(DateMovie, "a date refuses wrong arguments") {
    // The rows with two mistakes fix the order of the checks: {13, "yes"} and {8, 0, void}
    // complain of the type, so types are checked before ranges.
    CheckRefusals(dateOf(0), {{"FormatDate", {"d", 1}, HostErrArgCount + 1},
                              {"FormatTime", {Value()}, HostErrStringExpected},
                              {"MonthName", {}, HostErrArgCount + 2},
                              {"MonthName", {1, 1, 1}, HostErrArgCount + 2},
                              {"MonthName", {13, "yes"}, HostErrIntegerExpected},
                              {"MonthName", {0}, HostErrBadValue},
                              {"MonthName", {13}, HostErrBadValue},
                              {"WeekdayName", {}, HostErrArgCount + 2},
                              {"WeekdayName", {1, 1, 1, 1}, HostErrArgCount + 2},
                              {"WeekdayName", {1.0}, HostErrIntegerExpected},
                              {"WeekdayName", {8, 0, Value()}, HostErrIntegerExpected},
                              {"WeekdayName", {8}, HostErrBadValue},
                              {"WeekdayName", {1, 0, -1}, HostErrBadValue},
                              {"Year", {}, HostErrMethodNotFound}});
}

TEST_CASE_FIXTURE(DateMovie, "Local and Universal shift by the bias of now, whatever the date") {
    // 1/1440 with its binary digits cut off. Written as 1.0 / 1440 it would be rounded up in the
    // last digit, and the comparisons below are exact.
    constexpr double DaysPerMinute = std::bit_cast<double>(0x3F46C16C16C16C16ULL);
    constexpr LONG Bias = -60, StandardBias = 15, DaylightBias = -120;
    // Each case holds what the system answers and the two biases that must then count. In an
    // unknown season only the general bias does, and after a failure neither, although the
    // structure has been filled in.
    const std::tuple<DWORD, LONG, LONG> cases[] = {{TIME_ZONE_ID_UNKNOWN, Bias, 0},
                                                   {TIME_ZONE_ID_STANDARD, Bias, StandardBias},
                                                   {TIME_ZONE_ID_DAYLIGHT, Bias, DaylightBias},
                                                   {TIME_ZONE_ID_INVALID, 0, 0}};
    // With day 0 the result is the shift itself, not rounded by being added to a larger number.
    const Value date = dateOf(0);
    date.set("CodePage", 1251);
    for (const auto& [season, first, second] : cases) {
        const auto zone = PATCH_IMPORT(library.Module(), GetTimeZoneInformation, [&](auto* info) {
            info->Bias = Bias;
            info->StandardBias = StandardBias;
            info->DaylightBias = DaylightBias;
            return season;
        });
        CHECK(date.get("Universal").get("Value").real() == (first + second) * DaysPerMinute);
        // Subtracted in two steps, since one subtraction of the sum could differ in the last bit.
        // For standard time the biases are -60 and 15, so Local is 45 minutes later and Universal
        // 45 minutes earlier.
        CHECK(date.get("Local").get("Value").real() ==
              -first * DaysPerMinute - second * DaysPerMinute);
    }
    // The new date takes over the code page of the one it came from.
    CHECK(date.get("Local").get("CodePage") == 1251);

    // Local has to make a new wrapper; when the host refuses that, the result is void and the old
    // wrapper records why.
    Refuse("CreateHostObject");
    CHECK(date.get("Local").isVoid());
    CHECK(RecordedBy(date) == WrapperNotMade);
}

TEST_CASE_FIXTURE(DateMovie, "a date crosses to COM and back") {
    const Variant sent = toCom(dateOf(LeapDay));
    CHECK(sent.vt == VT_DATE);
    CHECK(sent.date == LeapDay);
    CHECK(fromCom(sent).get("Value") == LeapDay);
}
