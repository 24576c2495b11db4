#pragma once

#include <optional>
#include <vector>

#include "framework/ui/pickers/SimplePickerBase.h"
#include "platform/engine/Ref.h"

namespace vesko {

class ToggleButton;

// The simple picker with radio rows and an OK button: a tap on a row only chooses it (exactly one row is on),
// OK answers the choice, or Cancel when nothing was chosen. The close button and the back key answer Cancel
// without a choice. It answers once, through the callback in the bag ("Callback"), and closes itself. Its
// row template _PickerObj holds a ToggleButton and any number of texts, which all show the choice's label.
class PopupSimplePicker2 : public SimplePickerBase<PopupSimplePicker2> {
public:
    static constexpr const char* kWho = "PopupSimplePicker2";

    std::optional<PopupPickerItem> m_selPickerItem;
    // The rows' toggles in display order.
    std::vector<engine::Ref<ToggleButton>> m_ltToggleButtons;

    PopupSimplePicker2() = default;
    // The choice and the rows come with the set-up.
    PopupSimplePicker2(const PopupSimplePicker2& a_other) : SimplePickerBase(a_other) {}

    void OnInit();
    void OnBtnOK();

private:
    // Whatever the row's toggle now says, that row becomes the only one on.
    void OnRowToggled(size_t a_nRow);
};

}  // namespace vesko
