/*
 * Fixed-size records that the host's services fill or read through a pointer, so their layout in
 * memory is part of the contract; the assertions stop the build if a size drifts.
 */
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

// The plain records in which the host's services hand over what a value holds.

using PointRecord = std::array<std::int32_t, 2>;
using RectRecord = std::array<std::int32_t, 4>;
using VectorRecord = std::array<std::uint8_t, 16>;
using TransformRecord = std::array<std::uint8_t, 64>;
static_assert(sizeof(PointRecord) == 8 && sizeof(RectRecord) == 16);
static_assert(sizeof(VectorRecord) == 16 && sizeof(TransformRecord) == 64);

constexpr std::uint8_t ColorModelRGB = 1;

struct ColorRecord {
    std::array<std::uint8_t, 3> components;
    std::uint8_t model;
    std::uint32_t hostPrivate;
};
// The components and `model` fill the first four bytes without a gap, so they can travel as one
// 32-bit word.
static_assert(sizeof(ColorRecord) == 8 && offsetof(ColorRecord, model) == 3);

struct ImageInfo {
    std::int32_t width;
    std::int32_t height;
    std::int32_t rowBytes;
    std::int32_t depth;
    std::int32_t alphaDepth;
};
static_assert(sizeof(ImageInfo) == 20);
