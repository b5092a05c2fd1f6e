// Values as the Message window shows them.

#include <iomanip>
#include <ostream>
#include <sstream>

#include "standin_host/cells.h"
#include "standin_host/value.h"

namespace standin {
namespace {

// A list may contain itself.
constexpr int DeepestShown = 8;
constexpr int FloatDecimals = 4;

// Write and WriteItems call each other through WriteList, so one of them has to be declared before
// it is defined.
void Write(std::ostream& out, const Value& value, int depth);

// Each key or item is written one level deeper than its list. A list reached at depth 8 shows
// "..." between the brackets that WriteList puts around it, which ends the recursion.
void WriteItems(std::ostream& out, const ListCell& list, int depth) {
    if (depth == DeepestShown) {
        out << "...";
        return;
    }
    for (std::size_t i = 0; i < list.items.size(); ++i) {
        out << (i > 0 ? ", " : "");
        if (list.kind == HostValuePropList) {
            Write(out, list.keys[i], depth + 1);
            out << ": ";
        }
        Write(out, list.items[i], depth + 1);
    }
}

void WriteList(std::ostream& out, const ListCell& list, int depth) {
    const bool isShape = list.kind == HostValuePoint || list.kind == HostValueRect;
    out << (!isShape ? "[" : list.kind == HostValuePoint ? "point(" : "rect(");
    WriteItems(out, list, depth);
    // An empty property list shows as [:], since [] is the empty plain list.
    out << (isShape ? ")" : list.kind == HostValuePropList && list.items.empty() ? ":]" : "]");
}

void Write(std::ostream& out, const Value& value, int depth) {
    if (const ListCell* list = value.Find<ListCell>())
        return WriteList(out, *list, depth);
    switch (value.kind()) {
    case HostValueVoid:
        // Void and null share this kind, so only isVoid() tells them apart.
        out << (value.isVoid() ? "<Void>" : "<Null>");
        break;
    case HostValueInteger:
        out << value.integer();
        break;
    case HostValueFloat:
        // The number is formatted in a stream of its own, so that std::fixed and the precision do
        // not stay set on the caller's stream. 1.5 shows as 1.5000.
        out << (std::ostringstream()
                << std::fixed << std::setprecision(FloatDecimals) << value.real())
                   .str();
        break;
    case HostValueSymbol:
        out << '#' << value.name().Text();
        break;
    case HostValueString:
        out << '"' << value.text() << '"';
        break;
    default:
        out << "<value of kind " << value.kind() << '>';
    }
}

}  // namespace

std::ostream& operator<<(std::ostream& out, const Value& value) {
    Write(out, value, 0);
    return out;
}

}  // namespace standin
