#pragma once

#include <optional>

#include "file_io/formats/lingo_values.h"
#include "host/lingo_call.h"

// The list that was read, or else an empty one. If the host cannot make even that, there is no
// result.
inline HRESULT AnswerList(LingoCall& call, std::optional<LingoValue>& list) {
    if (!list && !Succeeds([&] { list.emplace(MakeEmptyList()); }))
        return call.AnswerNothing();
    return call.AnswerValue(*list);
}
