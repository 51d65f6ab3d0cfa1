// The store's reader of a spindle or number list.
#include "core/store/DBase.h"
#include "core/store/DBaseHistory.h"
#include "platform/ui/StdCtrls.h"

int TDBase::GetSelectedNumber(TComboBox* list) {
    if (!list)
        return 0;
    const int index = list->ItemIndex();
    return SelectedNumberOf(index, index >= 0 ? list->Items()->Objects(index) : 0, list->Text());
}
