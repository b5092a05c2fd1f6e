#pragma once

#include <algorithm>
#include <cmath>
#include <concepts>
#include <cstdint>

#include "file_io/files/pointer.h"
#include "file_io/files/settings.h"

// Numbers of 8, 16 and 32 bits at the pointer, in the chosen byte order. Each records its code.

// Between the processor's order and the file's, either way.
template <std::integral Number>
Number InFileOrder(Number number) {
    if (settings.byteOrder == ByteOrderBigEndian)
        std::ranges::reverse(WritableBytesOf(number));
    return number;
}

// 0 when too few bytes remain; the pointer has then moved past them.
template <std::integral Number>
Number ReadNumberAtPointer(const File& file) {
    Number number;
    const bool complete = file.ReadExactly(WritableBytesOf(number));
    SetFileResult(complete ? FileResultSuccess : FileResultReadFailed);
    return complete ? InFileOrder(number) : 0;
}

template <std::integral Number>
FileResult WriteNumberAtPointer(const File& file, Number number, WriteMode mode) {
    const Number stored = InFileOrder(number);
    return SetFileResult(
        WriteResult(Succeeds([&] { WriteAtPointer(file, BytesOf(stored), mode); })));
}

// The low 32 bits of a float cut to a 64-bit integer; 0 for a float that has no such integer.
inline std::uint32_t LowBitsOf(double number) {
    constexpr double Int64Range = 0x1p63;
    return std::abs(number) < Int64Range ? static_cast<std::int64_t>(number) : 0;
}
