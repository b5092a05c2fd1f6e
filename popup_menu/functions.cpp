/*
 * Adapts Lingo calls to the menu engine: arguments are read from the LingoCall, turned into the
 * engine's parameter types, and the outcome is written back as the answer. Most functions go
 * through Change or Run, which take the argument list from the operation's own signature, so the
 * parameter order of an engine function is also the order of the Lingo arguments. The functions
 * that display a menu use Show instead, because they read a point only in their At forms. Menu
 * numbers pass through MenuFromLingo on the way in, and kmCreateMenu is where a new number goes
 * out.
 */
#include "popup_menu/functions.h"

#include <string>
#include <tuple>
#include <type_traits>
#include <utility>

#include "host/boundary.h"
#include "host/common_services.h"
#include "host/owned_value.h"
#include "host/windows_handle.h"
#include "popup_menu/item_path.h"
#include "popup_menu/items.h"
#include "popup_menu/list_items.h"
#include "popup_menu/menu_ownership.h"
#include "popup_menu/sub_menus.h"
#include "popup_menu/tracking.h"

namespace {

// An argument as the engine takes it. A list is passed on as it is, whatever its kind.
template <class Parameter>
Parameter ReadArgument(LingoCall& call, std::int32_t position) {
    // A number that does not name a menu marked as Lingo's becomes null here. The operations then
    // reject it through IsMenu, so no function below checks its handle itself.
    if constexpr (std::is_same_v<Parameter, HMENU>)
        return MenuFromLingo(reinterpret_cast<HMENU>(call.Integer(position)));
    else if constexpr (std::is_same_v<Parameter, std::int32_t>)
        return call.Integer(position);
    else if constexpr (std::is_same_v<Parameter, const char*>)
        return call.Text(position);
    else
        return call.Value(position);
}

// Runs an engine operation whose parameters are the Lingo function's. The braces have the
// arguments read from left to right, so the first bad one is the one that the host hears of.
template <class Result, class... Parameters>
Result Run(Result (*operation)(Parameters...), LingoCall& call) {
    // Positions count from 0 and pair up with Parameters. For InsertTextItemAt that reads a menu
    // at 0, a text at 1 and an integer at 2. A list parameter is a reference type and stays a
    // reference in the tuple.
    const auto readAll = [&]<std::size_t... Positions>(std::index_sequence<Positions...>) {
        return std::tuple<Parameters...>{ReadArgument<Parameters>(call, Positions)...};
    };
    // Every argument is read before the operation starts, so one that ends the call by an
    // exception leaves the menu unchanged.
    return std::apply(operation, readAll(std::index_sequence_for<Parameters...>()));
}

// For operations that return nothing. They do not tell whether they found their menu or item, so
// the script gets the same empty answer in both cases.
template <class... Parameters>
HRESULT Change(void (*operation)(Parameters...), LingoCall& call) {
    Run(operation, call);
    return call.AnswerNothing();
}

// An operation that sets a state either way, fixed to one of the two.
template <void (*Set)(HMENU, const char*, bool), bool State>
void SetTo(HMENU menu, const char* text) {
    // With the state fixed in the template, the signature has two parameters left, and Run asks
    // Lingo for just the menu and the text.
    Set(menu, text, State);
}

void AppendStringToList(IHostLists& lists, IHostUtilities& utilities, const HostValue& list,
                        const char* text) {
    OwnedValue string(utilities);
    if (utilities.MakeText(text, string.Receive()) == S_OK)
        lists.ListAppend(&list, string.Address());
}

// An empty path is one empty text. What the host cannot make is left out, and is no failure.
HRESULT AnswerPath(LingoCall& call, const std::string& path) {
    const CommonServices& services = HostServiceGlobals<CommonServices>::Get();
    // The list is made directly in the call's result, so each text appended below is already part
    // of the answer.
    if (services.hostLists->ListNew(&call.Result()) != S_OK)
        return S_OK;
    // "File\rOpen" gives end 4 and "File", then start 5, end npos and "Open", where the loop
    // stops. Since end starts at 0 and not at npos, the body runs at least once, even for an empty
    // path.
    for (std::size_t start = 0, end = 0; end != path.npos; start = end + 1) {
        end = path.find(MenuPathSeparator, start);
        AppendStringToList(*services.hostLists, *services.hostUtilities, call.Result(),
                           path.substr(start, end - start).c_str());
    }
    return S_OK;
}

// Tells Show whether the call carries coordinates.
enum class Where { Mouse, Given };

// The four show functions. `Source` is a menu or a list.
template <class Source>
HRESULT Show(std::string (*track)(Source, std::int32_t, POINT, HWND), Where where,
             LingoCall& call) {
    // Argument positions, counted from 0 as in Run.
    enum : std::int32_t { SourceArgument, FlagsArgument, XArgument, YArgument };
    const Source source = ReadArgument<Source>(call, SourceArgument);
    const std::int32_t flags = call.Integer(FlagsArgument);
    // Without given coordinates the X and Y arguments are not touched, so the shorter calls need
    // only two. The braces make X be read before Y.
    const POINT at =
        where == Where::Given ? POINT{call.Integer(XArgument), call.Integer(YArgument)} : AtMouse;
    const std::string chosen = track(source, flags, at, GetOwnerWindow());
    // Track tests the same flag, so the text is split only if it was joined as a path. When
    // nothing was chosen, the answer is an empty text, or under MenuReturnPath a list holding one
    // empty text.
    return flags & MenuReturnPath ? AnswerPath(call, chosen) : call.AnswerText(chosen.c_str());
}

}  // namespace

HRESULT kmMenu(LingoCall& call) {
    return Show(TrackListMenu, Where::Mouse, call);
}

HRESULT kmMenuAt(LingoCall& call) {
    return Show(TrackListMenu, Where::Given, call);
}

HRESULT kmCreateMenu(LingoCall& call) {
    // Until Release, the menu is destroyed if answering throws, so none is left whose number Lingo
    // did not get. If no menu could be made, the handle is null and Lingo receives 0.
    OwnedMenu menu = CreateLingoMenu();
    ThrowIfHostFailed(call.AnswerInteger(reinterpret_cast<std::int32_t>(menu.Get())));
    std::ignore = menu.Release();  // Lingo's from here on
    return S_OK;
}

HRESULT kmAppendItem(LingoCall& call) {
    return Change(AppendTextItem, call);
}

HRESULT kmAppendItems(LingoCall& call) {
    return Change(AppendListItems, call);
}

// Takes the menu, the new text and the text of the item to insert before; without that item
// nothing is inserted.
HRESULT kmInsertItem(LingoCall& call) {
    return Change(InsertTextItemBefore, call);
}

HRESULT kmInsertItems(LingoCall& call) {
    return Change(InsertListItemsBefore, call);
}

HRESULT kmInsertItemAt(LingoCall& call) {
    return Change(InsertTextItemAt, call);
}

HRESULT kmInsertItemsAt(LingoCall& call) {
    return Change(InsertListItemsAt, call);
}

HRESULT kmEnableItem(LingoCall& call) {
    return Change(SetTo<SetItemEnabled, true>, call);
}

HRESULT kmDisableItem(LingoCall& call) {
    return Change(SetTo<SetItemEnabled, false>, call);
}

// Answers 1 or 0. A text that no item has, or an item that opens a sub-menu, also gives 0.
HRESULT kmItemDisabled(LingoCall& call) {
    return call.AnswerInteger(Run(IsItemDisabled, call));
}

HRESULT kmCheckItem(LingoCall& call) {
    return Change(SetTo<SetItemChecked, true>, call);
}

HRESULT kmUncheckItem(LingoCall& call) {
    return Change(SetTo<SetItemChecked, false>, call);
}

HRESULT kmItemChecked(LingoCall& call) {
    return call.AnswerInteger(Run(IsItemChecked, call));
}

// Takes the menu, the present text and the new one, in that order.
HRESULT kmChangeItemText(LingoCall& call) {
    return Change(SetItemText, call);
}

HRESULT kmDeleteItem(LingoCall& call) {
    return Change(RemoveItemByText, call);
}

// Takes the menu, the item's text and the sub-menu. Both menus must be ones whose numbers Lingo
// holds.
HRESULT kmAttachSubMenu(LingoCall& call) {
    return Change(AttachSubMenuToItem, call);
}

// The item itself stays in the menu. A sub-menu that Lingo holds survives and can be attached
// again.
HRESULT kmDetachSubMenu(LingoCall& call) {
    return Change(DetachSubMenuFromItem, call);
}

HRESULT kmShowMenu(LingoCall& call) {
    return Show(TrackMenu, Where::Mouse, call);
}

HRESULT kmShowMenuAt(LingoCall& call) {
    return Show(TrackMenu, Where::Given, call);
}

// Attached sub-menus go too, so the numbers Lingo has for them stop being valid as well.
HRESULT kmDestroyMenu(LingoCall& call) {
    return Change(DestroyValidMenu, call);
}
