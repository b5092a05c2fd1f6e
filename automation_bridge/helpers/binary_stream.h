#pragma once

#include <string_view>

#include "automation_bridge/base/grow_array.h"

// The bytes of a Binary wrapper.
class CBinaryStream : public CGrowArray<char> {
public:
    std::string_view View() const { return {data(), static_cast<std::size_t>(GetSize())}; }
    void Assign(std::string_view bytes) { Copy(bytes); }
};
