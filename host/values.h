#pragma once

#include <cstddef>
#include <cstdint>

// A Lingo value. Only the host knows what its two words mean.
struct HostValue {
    std::uint32_t words[2];

    bool operator==(const HostValue&) const = default;
};
static_assert(sizeof(HostValue) == 8);

// The two values that an extension writes itself.
constexpr HostValue VoidValue{{2, 0}};
constexpr HostValue AllZeroValue{{0, 0}};

// A value with a zero word refers to nothing, so it has no reference to add or release.
constexpr bool MayHoldReference(const HostValue& value) {
    return value.words[0] != 0 && value.words[1] != 0;
}

// An interned Lingo name.
using HostSymbol = std::int32_t;

// Movable memory of the host; see IHostHandles.
using HostHandle = struct HostHandleTarget*;

enum HostValueType : std::int32_t {
    HostValueVoid = 0,
    HostValueInteger = 1,
    HostValueSymbol = 2,
    HostValueString = 3,
    HostValueObjectLike = 4,
    HostValuePicture = 5,
    HostValueFloat = 6,
    HostValueList = 7,
    HostValuePoint = 8,
    HostValueRect = 9,
    HostValuePropList = 10,
    HostValueMember = 11,
    HostValueObject = 14,
    HostValueSprite = 16,
    HostValueColor = 18,
    HostValueDate = 19,
    HostValueMedia = 20,
    HostValueImage = 21,
    HostValueVector = 22,
    HostValueTransform = 23,
};

// One call from Lingo. The arguments stay the host's, and the result becomes the host's.
struct CallInfo {
    std::uint32_t hostPrivate[2];
    std::int32_t selector;  // a position in the method table; a HostSymbol for a value object
    HostValue result;
    std::int32_t argCount;  // counts `me`, which comes first in the call of a method
    const HostValue* args;
};
static_assert(sizeof(CallInfo) == 28 && offsetof(CallInfo, result) == 12);
