#pragma once

#include "framework/ui/pickers/SimplePickerBase.h"

namespace vesko {

// A title, a descriptive text and one button per choice; a tap on a choice answers at once, through the
// callback in the bag ("Callback"), and closes the popup. The close button and the back key answer Cancel
// without a choice. Both the vertical and the horizontal template are driven by it. Its row template
// _PickerObj holds a button on its root and a child "TextName" with a text.
class PopupSimplePicker : public SimplePickerBase<PopupSimplePicker> {
public:
    static constexpr const char* kWho = "PopupSimplePicker";

    PopupSimplePicker() = default;
    PopupSimplePicker(const PopupSimplePicker& a_other) : SimplePickerBase(a_other) {}

    void OnInit();

private:
    void OnRowTap(size_t a_nRow);
};

}  // namespace vesko
