#pragma once

#include <cstdint>
#include <span>

#include "automation_bridge/lingo/value_ref.h"
#include "host/boundary.h"

// The host's row of values; it may pass no pointer for none.
inline std::span<const HostValue> ValuesOf(const HostValue* first, std::int32_t count) {
    return first && count > 0 ? std::span(first, count) : std::span<const HostValue>();
}

// The arguments after `me`, or the indexes of a property. Positions count from 0.
class CArguments {
public:
    CArguments(IHostValues& values, std::span<const HostValue> arguments)
        : values(values), arguments(arguments) {}
    CArguments(IHostValues& values, const CallInfo& call)
        : CArguments(values, call.argCount > 1 ? ValuesOf(call.args + 1, call.argCount - 1)
                                               : std::span<const HostValue>()) {}

    std::int32_t Count() const { return arguments.size(); }
    bool Has(std::int32_t position) const { return position < Count(); }
    // Void where the call ends before the position.
    CValueRef operator[](std::int32_t position) const {
        return {values, Has(position) ? arguments[position] : VoidValue};
    }

    // An integer if it is there at all; void is no way to leave it out.
    std::int32_t IntegerOr(std::int32_t position, std::int32_t absent) const {
        return Has(position) ? (*this)[position].ExpectInteger() : absent;
    }

    // Another count fails the Lingo statement with the bound that it broke, or with `reported`.
    void ExpectCount(std::int32_t exactly) const { ExpectCount(exactly, exactly); }
    void ExpectCount(std::int32_t least, std::int32_t most) const {
        ExpectCount(least, most, Count() < least ? least : most);
    }
    void ExpectCount(std::int32_t least, std::int32_t most, std::int32_t reported) const {
        if (Count() < least || Count() > most)
            throw HostFailure{HostErrArgCount + reported};
    }

private:
    IHostValues& values;
    std::span<const HostValue> arguments;
};
