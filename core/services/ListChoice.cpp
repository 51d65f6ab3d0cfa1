/*
 * Turns a combo box's chosen entry into an integer: the item's stored number wins, and only when
 * it is 0 is the text parsed.
 */
#include "core/services/ListChoice.h"

#include "platform/ui/StdCtrls.h"

#include <charconv>
#include <climits>

int GetSelectedNumber(TComboBox* list) {
    if (!list)
        return 0;
    const int index = list->ItemIndex();
    return SelectedNumberOf(index, index >= 0 ? list->Items()->Objects(index) : 0, list->Text());
}

int SelectedNumberOf(int itemIndex, std::intptr_t itemObject, std::string_view text) {
    if (itemIndex < 0)
        return 0;
    if (itemObject != 0) {
        // An object outside the int range gives 0, not a truncated value.
        if (itemObject < INT_MIN || itemObject > INT_MAX)
            return 0;
        return static_cast<int>(itemObject);
    }
    std::size_t p = 0;
    while (p < text.size() && (text[p] == ' ' || text[p] == '\t'))
        ++p;
    std::string_view digits = text.substr(p);
    // from_chars rejects a leading "+", so one before a digit is dropped: " +42" gives 42.
    if (digits.size() > 1 && digits.front() == '+' && digits[1] >= '0' && digits[1] <= '9')
        digits.remove_prefix(1);
    int value = 0;
    auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
    // Trailing characters or int overflow give 0: "42 " gives 0.
    if (ec != std::errc() || end != digits.data() + digits.size() || digits.empty())
        return 0;
    return value;
}
