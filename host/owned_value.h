#pragma once

#include <utility>

#include "host/value_services.h"

// Owns one reference to a Lingo value and releases it through `Values`, which is IHostValues or
// IHostUtilities.
template <class Values>
class OwnedValue {
public:
    explicit OwnedValue(Values& values) : values(&values) {}
    OwnedValue(OwnedValue&& other) noexcept : values(other.values), value(other.Detach()) {}
    ~OwnedValue() { Clear(); }

    const HostValue& Get() const { return value; }
    const HostValue* Address() const { return &value; }
    bool IsEmpty() const { return !MayHoldReference(value); }

    // Empty before the host hears of it, because releasing a value may run Lingo code.
    void Clear() {
        const HostValue held = Detach();
        if (MayHoldReference(held))
            values->ReleaseValue(&held);
    }
    [[nodiscard]] HostValue Detach() { return std::exchange(value, AllZeroValue); }

    // For an out-parameter: lets go of what is held and takes over what the callee writes.
    HostValue* Receive() {
        Clear();
        return &value;
    }

    // Holds somebody else's value with a reference of its own.
    void Share(HostValue shared) {
        if (MayHoldReference(shared))
            values->AddRefValue(&shared);
        *Receive() = shared;
    }

protected:
    Values& Service() const { return *values; }

private:
    Values* values;
    HostValue value = AllZeroValue;
};
