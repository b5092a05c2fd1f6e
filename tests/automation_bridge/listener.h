#pragma once

#include <functional>

#include "tests/automation_bridge/movie.h"

// An object to put into EventsHandler, which notes what its IncomingEvent handler receives.
class Listener {
public:
    explicit Listener(Value receiver = ScriptObject()) : object(std::move(receiver)) {
        object.on("IncomingEvent", [heard = heard](std::span<const Value> args) {
            heard.append(List(args[1], args[2]));
            return Value();
        });
    }

    // Gives it a handler for one event, which sees the property list of the arguments.
    void on(Name event, std::function<void(const Value& arguments)> body) const {
        object.on(event, [body = std::move(body)](std::span<const Value> args) {
            body(args[1]);
            return Value();
        });
    }

    // The events since the last look, each as Heard makes it.
    Value takeEvents() const { return ListOf(std::exchange(heard.As<ListCell>().items, {})); }

    const Value object;

private:
    const Value heard = List();
};

inline Value Heard(Name event, const std::vector<std::pair<Name, Value>>& arguments = {}) {
    return List(Symbol(event), Named(arguments));
}
