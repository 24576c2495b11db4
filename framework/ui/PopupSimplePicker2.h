#pragma once

#include <optional>
#include <string>
#include <vector>

#include "framework/core/HParams.h"
#include "framework/core/HRunnable.h"
#include "framework/ui/HDicObject.h"
#include "platform/engine/Ref.h"

namespace vesko {

class HPopup;
class ToggleButton;

namespace engine {
class RectTransform;
class Text;
}  // namespace engine

// The simple picker with radio rows and an OK button: a tap on a row only chooses it (exactly one row is on),
// OK answers the choice, or Cancel when nothing was chosen. The close button and the back key answer Cancel
// without a choice. It answers once, through the callback in the bag ("Callback"), and closes itself.
class PopupSimplePicker2 : public HDicObject {
public:
    enum class ResultCode : int { OK = 0, Cancel = 1 };

    // One choice: the caller's own number for it and the text shown, with any extra keys the caller attaches.
    struct PopupPickerItem : HParams {
        int Index = 0;
        std::string Label;
        PopupPickerItem() = default;
        PopupPickerItem(int a_nIndex, std::string a_strLabel)
            : Index(a_nIndex), Label(std::move(a_strLabel)) {}
    };
    // (code, the chosen item or none, the popup's bag with the opener's keys).
    using Callback = HRunnable::FuncT<ResultCode, std::optional<PopupPickerItem>, const HParams&>;
    using Items = std::vector<PopupPickerItem>;

    engine::Ref<HPopup> ViewComponent;
    // The row template: a ToggleButton and any number of texts, which all show the choice's label.
    engine::Ref<engine::Object> _PickerObj;
    HParams Params;
    Items m_listItems;
    Callback m_cb;
    engine::Ref<engine::Text> m_textTitle;
    engine::Ref<engine::Text> m_textContents;
    engine::Ref<engine::RectTransform> m_transLayoutList;
    std::optional<PopupPickerItem> m_selPickerItem;
    // The rows' toggles in display order.
    std::vector<engine::Ref<ToggleButton>> m_ltToggleButtons;

    PopupSimplePicker2() = default;
    // A copy keeps the editor's settings; bag and callback come with the push.
    PopupSimplePicker2(const PopupSimplePicker2& a_other)
        : HDicObject(a_other), ViewComponent(a_other.ViewComponent), _PickerObj(a_other._PickerObj) {}

    void OnInit();
    void OnBtnOK();
    void OnBtnClose();
    // Answers Cancel and closes; false, so the navigation pops nothing itself.
    bool OnBtnEscape();
    bool IsAnswered() const { return m_bAnswered; }

    void Awake() override;
    void Start() override;

private:
    void ReadBag();
    // Whatever the row's toggle now says, that row becomes the only one on.
    void OnRowToggled(size_t a_nRow);
    void Answer(ResultCode a_code, std::optional<PopupPickerItem> a_item);

    bool m_bInit = false;
    bool m_bAnswered = false;
};

}  // namespace vesko
