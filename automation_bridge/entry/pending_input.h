#pragma once

#include <cstdint>
#include <optional>

// The thread's message queue while a call waits for a server. A request to quit stays in it.

// As the Lingo handler `MessagePending` is told it.
enum InputKind : std::int32_t {
    InputOutsideClientArea = 0,
    InputKeyboard = 1,
    InputMouse = 2,
};

// A click or a key press that waits, if any. A key that is held down does not count.
std::optional<InputKind> FindPendingInput();

// Discards waiting input, so that it does not all strike once the call is over.
void FlushInput();

// Paints the windows that wait for it, each once.
void DispatchPaintMessages();
