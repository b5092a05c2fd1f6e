#include "tests/automation_bridge/helper_movie.h"

Value HelperMovie::binary(std::string_view bytes) const {
    const Value made = wrapper("Binary");
    made.set("String", std::string(bytes));
    return made;
}

std::string BytesIn(const Value& binary) {
    return FromHex(binary.get("HexString").text());
}

HRESULT RecordedBy(const Value& wrapper) {
    return FailureOf(wrapper).code;
}

void CheckRefusals(const Value& wrapper, const std::vector<Refusal>& refusals) {
    for (const Refusal& refusal : refusals) {
        INFO(std::string(refusal.method), ListOf(refusal.args));
        CHECK(CODE_OF(wrapper.apply(refusal.method, refusal.args)) == refusal.code);
        CHECK(FailureOf(wrapper) == NoFailure);
    }
}
