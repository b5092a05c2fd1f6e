#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "tests/automation_bridge/movie.h"
#include "tests/support/import_patch.h"

// The codes that Tamberlo records of its own, as titles know them.
constexpr HRESULT WrapperNotMade = 0x81150002;
constexpr HRESULT KindNotStorable = 0x81150003;
constexpr HRESULT UnknownTag = 0x81150004;
constexpr HRESULT BadValueBlock = 0x81150005;
constexpr HRESULT TooFewPixels = 0x81150006;
constexpr HRESULT ImageUnavailable = 0x81150007;
constexpr HRESULT NotABitmap = 0x81150008;
constexpr HRESULT BitmapUnsupported = 0x81150009;

// A movie that works with the wrappers of CreateWrapper.
struct HelperMovie : Movie {
    using Movie::Movie;

    Value wrapper(Name kind) const { return tamberlo.call("CreateWrapper", Symbol(kind)); }
    // A Binary wrapper that holds these bytes.
    Value binary(std::string_view bytes = {}) const;
};

// The bytes of a Binary wrapper, whatever its ContentsType.
std::string BytesIn(const Value& binary);

// The code of what the wrapper has recorded; 0 for nothing.
HRESULT RecordedBy(const Value& wrapper);

// A call that must fail the Lingo statement with the code, and record nothing.
struct Refusal {
    const char* method;
    std::vector<Value> args;
    HRESULT code;
};
void CheckRefusals(const Value& wrapper, const std::vector<Refusal>& refusals);

// For PATCH_IMPORT: a Windows function that fails with this result and this last error.
template <class Result>
auto Failing(Result result, DWORD lastError) {
    return [=](auto...) {
        SetLastError(lastError);
        return result;
    };
}
