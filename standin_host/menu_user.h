#pragma once

#include <initializer_list>

// Plays the user of the next popup menu that is shown. The keys are posted to the application
// window beforehand, and the menu's own loop finds them there.
namespace standin {

// One row for each level, counted from 1 without the separators: {3, 2} opens the sub-menu of the
// third item and chooses its second.
void ChooseFromNextMenu(std::initializer_list<int> rows);

void DismissNextMenu();

}  // namespace standin
