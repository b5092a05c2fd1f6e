#pragma once

#include <new>
#include <stdexcept>
#include <type_traits>

#include "automation_bridge/base/error.h"

// Runs the body and raises a CSEException if a structured exception ends it.
void RunTranslated(void (*body)(void*), void* context);

// Runs the body and returns its result. A structured exception that the faulting code does not
// handle itself comes out of here as a CSEException; C++ exceptions pass as ever.
//
// Frames between here and the fault lose their destructors. So guard each entry, and also guard
// tightly each call that runs a server's code: its crash then leaks nothing of ours.
template <class Body>
auto SeTranslatorGuard(Body body) {
    using Result = decltype(body());
    if constexpr (std::is_void_v<Result>) {
        RunTranslated([](void* context) { (*static_cast<Body*>(context))(); }, &body);
    } else {
        Result result{};
        SeTranslatorGuard([&] { result = body(); });
        return result;
    }
}

// Sets the flag while the body runs, and clears it however the body ends. The body runs under a
// guard of its own, so that a fault in it cannot skip the clearing, as it would a destructor.
template <class Body>
void WhileSet(bool& flag, Body body) {
    flag = true;
    try {
        SeTranslatorGuard(body);
    } catch (...) {
        flag = false;
        throw;
    }
    flag = false;
}

// False when so little of the thread's stack is left that an overflow could not be recovered from.
bool HasStackToSpare();

// Runs the body and turns exhausted memory into the CError for it.
template <class Body>
auto NewHandlerGuard(Body body) {
    try {
        return body();
    } catch (const std::bad_alloc&) {
        ThrowOutOfMemory();
    } catch (const std::length_error&) {
        ThrowOutOfMemory();
    }
}

// Runs a body that makes an object, and gives null instead when memory runs out.
template <class Body>
auto NullWhenOutOfMemory(Body body) -> decltype(body()) {
    try {
        return body();
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}

// For work whose failure, of whatever sort, nobody can be told of. False when it failed.
template <class Body>
bool IgnoringErrors(Body body) noexcept {
    try {
        SeTranslatorGuard(body);
        return true;
    } catch (...) {
        return false;
    }
}
