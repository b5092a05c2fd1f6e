#pragma once

#include <string_view>

#include "automation_bridge/helpers/binary_stream.h"
#include "automation_bridge/wrapper/smart_wrapper.h"

// A Lingo value as a `Value` block. Numbers have their most significant byte first.
//
//     block:   72 00, or 73 00 from a Unicode host
//              u32 length of the rest
//              u32 0, u32 0, text "", text "", u32 1, text ""     (names that nobody uses)
//              value
//     text:    u32 length, the host's bytes, a zero byte if the length is odd
//     value:   u16 HostValueType, then
//                  void                 nothing
//                  integer, color       u32
//                  float                the 8 bytes of a double
//                  symbol, string       text
//                  list                 u32 count, that many values
//                  property list        u32 count, that many keys and values in turn
//                  point, rect          2 or 4 values

// Raises ErrKindNotStorable for a value of another kind, one nested too deep, or a symbol whose
// name the host cuts or withholds.
CBinaryStream WriteValueBlock(const CSmartWrapper& wrapper, const CValueRef& value);

// Distrusts every length. Raises ErrBadValueBlock or ErrUnknownTag, and `result` then holds the
// outermost list as far as it was read.
void ReadValueBlock(const CSmartWrapper& wrapper, std::string_view block, CValueHolder& result);
