#include "popup_menu/list_items.h"

#include <optional>
#include <utility>

#include "host/common_services.h"
#include "host/owned_value.h"
#include "popup_menu/item_path.h"
#include "popup_menu/items.h"
#include "popup_menu/menu_ownership.h"
#include "popup_menu/sub_menus.h"

namespace {

// As many windows and menus as Windows grants a whole process. It bounds the work for lists that
// share their nested lists, which may double at every level without being too deep.
constexpr int MostSubMenusPerCall = 10'000;

// Builds the items of one Lingo call.
class ListBuilder {
public:
    void Append(HMENU menu, const HostValue& list, std::size_t depth = 0) {
        for (std::int32_t index = 1; index <= lists.ListCount(&list); ++index)
            AddElement(menu, list, index, std::nullopt, depth);
    }

    void Insert(HMENU menu, const HostValue& list, std::int32_t pos) {
        for (std::int32_t index = lists.ListCount(&list); index >= 1; --index)
            AddElement(menu, list, index, pos, 0);
    }

private:
    // Where to insert; none to append.
    using OptionalPos = std::optional<std::int32_t>;

    void AddElement(HMENU menu, const HostValue& list, std::int32_t index, OptionalPos pos,
                    std::size_t depth) {
        OwnedValue element(utilities);
        HostValueType kind = HostValueVoid;
        if (lists.ListGetAt(&list, index, element.Receive()) != S_OK ||
            values.KindOf(element.Address(), &kind) != S_OK)
            return;
        if (kind == HostValueString)
            AddText(menu, element.Get(), pos);
        else if (kind == HostValueList)
            BuildSubMenu(menu, LastItemId(), element.Get(), depth + 1);
    }

    void AddText(HMENU menu, const HostValue& string, OptionalPos pos) {
        const std::int32_t id = TakeItemId();
        MenuItemText text{};
        // A host may report a cut text as a failure. One that copied nothing makes no separator.
        if (utilities.CopyText(&string, text.data(), text.size()) != S_OK && !text.front())
            return;
        text.back() = '\0';
        if (pos)
            InsertItem(menu, id, text.data(), *pos);
        else
            AppendItem(menu, id, text.data());
    }

    void BuildSubMenu(HMENU parent, std::int32_t id, const HostValue& list, std::size_t depth) {
        // A list that contains itself gets this deep, and if it does so twice, every further
        // branch would too. The rest of the call therefore adds items but no sub-menus.
        if (depth > MenuDepthLimit)
            subMenusLeft = 0;
        if (subMenusLeft == 0)
            return;
        --subMenusLeft;

        if (OwnedMenu subMenu = CreatePrivateSubMenu()) {
            Append(subMenu.Get(), list, depth);
            AttachPrivateSubMenu(parent, id, std::move(subMenu));
        }
    }

    const CommonServices& services = HostServiceGlobals<CommonServices>::Get();
    IHostLists& lists = *services.hostLists;
    IHostValues& values = *services.hostValues;
    IHostUtilities& utilities = *services.hostUtilities;
    int subMenusLeft = MostSubMenusPerCall;
};

}  // namespace

void AppendListItems(HMENU menu, const HostValue& list) {
    if (IsMenu(menu))
        ListBuilder().Append(menu, list);
}

void InsertListItemsAt(HMENU menu, const HostValue& list, std::int32_t pos) {
    if (IsMenu(menu))
        ListBuilder().Insert(menu, list, pos);
}

void InsertListItemsBefore(HMENU menu, const HostValue& list, const char* beforeText) {
    if (const std::int32_t position = FindItemPosByText(menu, beforeText); position != NoItemPos)
        InsertListItemsAt(menu, list, position + 1);
}
