#pragma once

#include <vector>

#include "framework/core/data/HParams.h"
#include "framework/core/dispatch/HRunnable.h"
#include "framework/ui/widgets/HDicObject.h"
#include "platform/engine/Ref.h"

namespace vesko {

class HPopup;

namespace engine {
class RectTransform;
}

// Shows one of the button groups laid out in its template ("SelectedGroup") and reports every press of one
// of its buttons, numbered from 0 among the group's active buttons in tree order, through the callback in
// the bag ("Callback"), staying open. Its close button and the back key close it without a report.
class PopupSelect : public HDicObject {
public:
    // (the pressed button's number within the shown group, the popup's bag with the opener's keys).
    using CallbackResult = HRunnable::FuncT<int, const HParams&>;

    engine::Ref<HPopup> ViewComponent;
    // The button groups; all but the selected one are hidden.
    std::vector<engine::Ref<engine::RectTransform>> Group;
    HParams Params;
    CallbackResult m_cb;

    PopupSelect() = default;
    // A copy keeps the editor's settings; bag and callback come with the push.
    PopupSelect(const PopupSelect& a_other)
        : HDicObject(a_other), ViewComponent(a_other.ViewComponent), Group(a_other.Group) {}

    void OnInit();
    // Wired to the close button in the template.
    void OnBtnClose();
    // True: the navigation pops the popup; no report.
    bool OnBtnEscape() { return true; }

    void Awake() override;
    void Start() override;

private:
    void OnSelect(int a_nIndex);
};

}  // namespace vesko
