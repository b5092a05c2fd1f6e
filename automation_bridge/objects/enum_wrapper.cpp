#include "automation_bridge/objects/enum_wrapper.h"

void CEnumWrapper::Attach(void* payload) {
    enumerator = ComPtr<IEnumVARIANT>(static_cast<IEnumVARIANT*>(payload));
    Reset();
}

CXString CEnumWrapper::GetDisplayText() {
    const CXString reference = DescribeReference(enumerator.Get());
    return DisplayText("IEnumVARIANT, " + reference +
                       Format(", Elements: %u", enumerator ? CountElements().count : 0));
}

bool CEnumWrapper::CallClassMethod(CRequest& request) {
    static constexpr Member<CEnumWrapper> Methods[] = {
        {Sym_GetAt, &CEnumWrapper::GetAt},
        {Sym_Count, &CEnumWrapper::Count},
    };
    return enumerator && Run(Methods, request);
}

bool CEnumWrapper::GetClassProperty(CRequest& request) {
    static constexpr Member<CEnumWrapper> Properties[] = {{Sym_Count, &CEnumWrapper::Count}};
    return Run(Properties, request);
}

void CEnumWrapper::GetAt(CRequest& request) {
    request.args.ExpectCount(1, 1, 2);
    const auto index = static_cast<std::uint32_t>(request.args[0].ExpectInteger());
    if (index == 0)
        throw HostFailure{HostErrBadValue};

    SkipTo(index - 1);
    CVariant element;
    ThrowIfFailed(Next(element));
    ConvertResult(element, request.result);
    element.Clear();
}

void CEnumWrapper::Count(CRequest& request) {
    const Tally tally = CountElements();
    request.result.SetInteger(tally.count);
    ThrowIfFailed(tally.end);
}

void CEnumWrapper::Reset() {
    position = 0;
    hasSkipped = false;
    if (enumerator)
        CallServer(enumerator, &IEnumVARIANT::Reset);
}

HRESULT CEnumWrapper::Next(CVariant& element) {
    ULONG fetched = 0;
    const HRESULT result = CallServer(enumerator, &IEnumVARIANT::Next, 1, &element, &fetched);
    if (SUCCEEDED(result) && fetched > 0) {
        ++position;
        hasSkipped = false;
    }
    return result;
}

void CEnumWrapper::SkipTo(std::uint32_t wanted) {
    if (position > wanted)
        Reset();
    if (position == wanted)
        return;
    // S_FALSE says only that the skip reached the end.
    const HRESULT result = CallServer(enumerator, &IEnumVARIANT::Skip, wanted - position);
    if (SUCCEEDED(result)) {
        position = wanted;
        hasSkipped = true;
        return;
    }
    // Where a skip that failed has left the enumerator is anyone's guess. Single steps are sure.
    if (result != E_NOTIMPL)
        Reset();
    for (CVariant skipped; position < wanted && Next(skipped) == S_OK;)
        skipped.Clear();
}

// Goes on from the position where that is sure, since some enumerators cannot be rewound.
CEnumWrapper::Tally CEnumWrapper::CountElements() {
    if (hasSkipped)
        Reset();
    HRESULT result = S_OK;
    for (CVariant element; result == S_OK; element.Clear())
        result = Next(element);
    const Tally tally{position, result};
    Reset();
    return tally;
}
