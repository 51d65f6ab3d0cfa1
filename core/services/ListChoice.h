// The number a person chose in a spindle or number list, as the windows with
// such a list read it.
#pragma once

#include <cstdint>
#include <string_view>

class TComboBox;

// 0 when nothing is chosen; else the number stored with the chosen item;
// else the list's text as a number (0 when it is not one).
int GetSelectedNumber(TComboBox* list);

// The same from the list's parts: 0 when nothing is selected (itemIndex < 0);
// otherwise the number stored with the item when it is not 0; otherwise the
// text as an integer (0 when it is not a number).
int SelectedNumberOf(int itemIndex, std::intptr_t itemObject, std::string_view text);
