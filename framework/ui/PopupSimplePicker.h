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

namespace engine {
class RectTransform;
class Text;
}  // namespace engine

// A title, a descriptive text and one button per choice; a tap on a choice answers at once, through the
// callback in the bag ("Callback"), and closes the popup. The close button and the back key answer Cancel
// without a choice. Both the vertical and the horizontal template are driven by it.
class PopupSimplePicker : public HDicObject {
public:
    enum class ResultCode : int { OK = 0, Cancel = 1 };

    // One choice: the caller's own number for it and the text shown; being a bag, it carries whatever extra
    // keys the caller attaches, back to the callback.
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
    // The row template: a button on its root and a child "TextName" with a text.
    engine::Ref<engine::Object> _PickerObj;
    HParams Params;
    Items m_listItems;
    Callback m_cb;
    engine::Ref<engine::Text> m_textTitle;
    engine::Ref<engine::Text> m_textContents;
    engine::Ref<engine::RectTransform> m_transLayoutList;

    PopupSimplePicker() = default;
    // A copy keeps the editor's settings; bag and callback come with the push.
    PopupSimplePicker(const PopupSimplePicker& a_other)
        : HDicObject(a_other), ViewComponent(a_other.ViewComponent), _PickerObj(a_other._PickerObj) {}

    void OnInit();
    void OnBtnClose();
    // Answers Cancel and closes; false, so the navigation pops nothing itself.
    bool OnBtnEscape();
    bool IsAnswered() const { return m_bAnswered; }

    void Awake() override;
    void Start() override;

private:
    void ReadBag();
    void OnRowTap(size_t a_nRow);
    void Answer(ResultCode a_code, std::optional<PopupPickerItem> a_item);

    bool m_bInit = false;
    bool m_bAnswered = false;
};

}  // namespace vesko
