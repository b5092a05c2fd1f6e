#pragma once

#include <cstddef>
#include <cstdint>

#include "host/records.h"
#include "host/values.h"

// The records of a list file, all little-endian. list_reader.cpp shows how they follow each other.

constexpr std::uint32_t ListFileMagic = 12348765;
constexpr std::int32_t ListFileVersionOld = 2;
constexpr std::int32_t ListFileVersionUtf8 = 4;  // the first whose strings are UTF-8
constexpr std::int32_t ListFileVersionWritten = 4;

// Lists inside lists, the outermost included. The host may well use its stack to release them.
constexpr std::size_t ListDepthLimit = 4096;

constexpr std::size_t KeyTextLimit = 255;

struct ListFileHeader {
    std::uint32_t magic = ListFileMagic;
    std::int32_t version = ListFileVersionWritten;
    std::uint32_t reservedA = 16;
    std::uint32_t reservedB = 1;
};
static_assert(sizeof(ListFileHeader) == 16);

// Files in use hold stray bytes in the fields that an item has no use for.
struct ListItemHeader {
    std::uint8_t type;  // a HostValueType, and so is keyKind
    std::uint8_t keyKind;
    std::uint8_t keyLength;
    std::uint8_t pad;
    std::uint32_t value;  // an integer, a count of elements, or the length of the payload
};
static_assert(sizeof(ListItemHeader) == 8 && offsetof(ListItemHeader, value) == 4);

struct OldListRecord {
    std::uint32_t magic;
    std::int32_t version;
    std::uint32_t unusedA;
    std::uint32_t type;
    std::uint32_t count;
    std::int32_t intValue;
    double floatValue;
    std::uint32_t dataLength;
    std::uint32_t keyKind;
    std::uint32_t unusedB[2];
    char keyText[456];
};
static_assert(sizeof(OldListRecord) == 504 && offsetof(OldListRecord, floatValue) == 24 &&
              offsetof(OldListRecord, keyText) == 48);

constexpr bool IsNode(std::uint32_t type) {
    return type == HostValueList || type == HostValuePropList;
}

// A file has a point's coordinates in the opposite order to the host's record.
constexpr PointRecord Swapped(PointRecord point) {
    return {point[1], point[0]};
}
