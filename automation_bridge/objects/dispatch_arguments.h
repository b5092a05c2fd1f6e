#pragma once

#include <cstdint>

#include "automation_bridge/base/inline_array.h"
#include "automation_bridge/base/variant.h"
#include "automation_bridge/lingo/arguments.h"
#include "automation_bridge/session/interface_info.h"
#include "automation_bridge/wrapper/smart_wrapper.h"

// The arguments of one method call as Invoke wants them, and the way back for those passed by
// reference. Property lists at the end of the call hold named arguments.
//
//     Lingo:   obj.Method(a, b, [#x: c, #y: d])
//     rgvarg:  d, c, b, a        rgdispidNamedArgs:  y, x
class CDispatchArguments {
public:
    // Raises what cannot be converted; a name that the member lacks fails the Lingo statement.
    CDispatchArguments(CSmartWrapper& wrapper, const CMemberEntry& member, const CArguments& args);

    DISPPARAMS Parameters();
    // Hands what the server stored in by-reference arguments to where they came from.
    void WriteBack();
    // Unlike the destructor, raises a failure.
    void Clear();

private:
    static constexpr std::size_t UsualCount = 4;

    struct Counts {
        std::int32_t positional;
        std::int32_t named;

        std::int32_t Total() const { return positional + named; }
    };

    // What is behind one element of rgvarg.
    struct Source {
        std::int32_t argument;
        std::int32_t entry;  // of a named argument: its position in the property list
        CVariant referent;   // what the element points to when it is a reference
    };

    static Counts Count(const CSmartWrapper& wrapper, const CArguments& args);
    void LocateSources();
    void ConvertNamed(std::int32_t slot);
    void LingoArgsToVariants(const CValueRef& value, std::int32_t slot, std::int32_t parameter);
    void WriteBackNamed(std::int32_t slot);

    CSmartWrapper& wrapper;
    const CMemberEntry& member;
    const CArguments& args;
    const Counts counts;
    CInlineArray<Source, UsualCount> sources;
    CInlineArray<CVariant, UsualCount> dispatchArgs;
    CInlineArray<DISPID, UsualCount> namedIds;
};
