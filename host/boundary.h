#pragma once

#include <concepts>
#include <new>

#include "host/codes.h"

// Ends the running entry point, which answers the host with the code.
struct HostFailure {
    HRESULT code;
};

// The host's answer succeeds only as S_OK. It is exactly an HRESULT: a bool would convert.
template <std::same_as<HRESULT> Result>
void ThrowIfHostFailed(Result code) {
    if (code != S_OK)
        throw HostFailure{code};
}

// Runs the body of an entry point. The host cannot unwind, so no exception gets past here.
template <class Body>
HRESULT AtHostBoundary(Body&& body) noexcept {
    try {
        return body();
    } catch (const HostFailure& failure) {
        return failure.code;
    } catch (const std::bad_alloc&) {
        return HostErrOutOfMemory;
    } catch (...) {
        return HostErrException;
    }
}
