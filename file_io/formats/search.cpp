#include "file_io/formats/search.h"

#include <emmintrin.h>

#include <bit>

#include "host/ascii.h"

namespace {

constexpr std::size_t PlacesAtOnce = sizeof(__m128i);
constexpr char CaseBit = 'a' ^ 'A';

// A bit for each of sixteen bytes that equals `wanted` but for the case bit.
unsigned NearMatches(const char* bytes, char wanted) {
    const __m128i loaded = _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes));
    const __m128i folded = _mm_or_si128(loaded, _mm_set1_epi8(CaseBit));
    return _mm_movemask_epi8(_mm_cmpeq_epi8(folded, _mm_set1_epi8(wanted | CaseBit)));
}

}  // namespace

// Only places at which the first and the last byte fit are compared in full.
std::size_t FindIgnoringAsciiCase(std::string_view bytes, std::string_view text) {
    if (text.empty())
        return 0;
    const std::size_t last = text.size() - 1;
    const auto matchesAt = [&](std::size_t place) {
        return EqualIgnoringAsciiCase(bytes.substr(place, text.size()), text);
    };

    std::size_t place = 0;
    for (; place + last + PlacesAtOnce <= bytes.size(); place += PlacesAtOnce) {
        unsigned candidates = NearMatches(&bytes[place], text.front()) &
                              NearMatches(&bytes[place + last], text.back());
        for (; candidates != 0; candidates &= candidates - 1) {
            if (const std::size_t candidate = place + std::countr_zero(candidates);
                matchesAt(candidate))
                return candidate;
        }
    }
    for (; place + last < bytes.size(); ++place) {
        if (matchesAt(place))
            return place;
    }
    return bytes.npos;
}
