#pragma once

#include <windows.h>

#include <oleauto.h>

#include <cstddef>
#include <span>

#include "automation_bridge/base/error.h"
#include "automation_bridge/base/variant.h"

// Holds a lock on a SAFEARRAY, so that its elements stay where they are.
template <class Element>
class CSafeArrayLock {
public:
    explicit CSafeArrayLock(SAFEARRAY* array) : array(array) {
        if (SafeArrayGetElemsize(array) != sizeof(Element))
            IssueComError(DISP_E_BADVARTYPE);
        ThrowIfFailed(SafeArrayAccessData(array, reinterpret_cast<void**>(&first)));
    }
    CSafeArrayLock(const CSafeArrayLock&) = delete;
    CSafeArrayLock& operator=(const CSafeArrayLock&) = delete;
    ~CSafeArrayLock() { SafeArrayUnaccessData(array); }

    // Of all dimensions; the first varies fastest.
    std::span<Element> Elements() const {
        std::size_t count = 1;
        for (const SAFEARRAYBOUND& bound : std::span(array->rgsabound, array->cDims))
            count *= bound.cElements;
        return {first, count};
    }

private:
    SAFEARRAY* array;
    Element* first = nullptr;
};

// An array VARIANT of one dimension counted from 0. Its `parray` is null when memory ran out.
template <class Element>
CVariant MakeVector(VARTYPE elementType, std::size_t count) {
    CVariant vector = CVariant::OfType(VT_ARRAY | elementType);
    if (count <= INT32_MAX / sizeof(Element))
        vector.parray = SafeArrayCreateVector(elementType, 0, count);
    return vector;
}
