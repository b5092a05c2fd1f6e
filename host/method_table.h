#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "host/application_services.h"

// The key under which a class stores its method table.
constexpr char MethodTableKey[] = "msgTable";

// Whether a line of a method table declares a method, and so takes the next selector.
constexpr bool DeclaresMethod(std::string_view line) {
    return !line.empty() && !line.starts_with("--") && !line.starts_with("xtra ");
}

template <class Handler>
struct MethodLine {
    std::string_view text;
    Handler handler = nullptr;
};

// A method table with each handler beside the line that declares it, so that the text the host
// reads and the selectors it then passes cannot drift apart.
template <class Handler, std::size_t LineCount>
class MethodTable {
public:
    consteval explicit MethodTable(const MethodLine<Handler> (&tableLines)[LineCount])
        : lines(tableLines) {
        std::size_t selector = 0;
        for (const MethodLine<Handler>& line : lines) {
            if (DeclaresMethod(line.text))
                handlers[selector++] = line.handler;
        }
    }

    // Null for a selector that has no handler or is not in the table.
    constexpr Handler Find(std::int32_t selector) const {
        return static_cast<std::size_t>(selector) < LineCount ? handlers[selector] : nullptr;
    }

    // The lines with a line feed between each two.
    std::string Text() const {
        std::string text;
        for (const MethodLine<Handler>& line : lines)
            text.append(line.text).push_back('\n');
        text.pop_back();
        return text;
    }

private:
    const MethodLine<Handler> (&lines)[LineCount];
    std::array<Handler, LineCount> handlers{};
};

// Enters a class as a scripting extension and returns its entry. Throws HostFailure.
IHostRegistryDict& AddScriptClass(IHostRegistryCache& cache, IHostRegistryDict* xtraDict,
                                  const GUID& classId);

// Stores the text from a host block of at least `leastBlockSize` bytes. Throws HostFailure.
void StoreMethodTable(IHostRegistryDict& entry, IHostAllocator& allocator, const std::string& text,
                      std::size_t leastBlockSize = 0);
