#pragma once

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "framework/core/data/HParams.h"
#include "framework/core/dispatch/HRunnable.h"
#include "framework/ui/widgets/HDicObject.h"
#include "platform/engine/Ref.h"

namespace vesko {

class HPopup;

namespace engine {
class Object;
class RectTransform;
class Text;
}  // namespace engine

// What the two simple pickers share: a title and a descriptive text over one row per choice, made from the
// row template _PickerObj, and one answer through the callback in the bag ("Callback"), after which the
// popup closes itself. The close button and the back key answer Cancel without a choice. Self is the
// picker, so that each has item, code and callback types of its own; it names itself in kWho and sets
// itself up in OnInit.
template <class Self>
class SimplePickerBase : public HDicObject {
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
    engine::Ref<engine::Object> _PickerObj;
    HParams Params;
    Items m_listItems;
    Callback m_cb;
    engine::Ref<engine::Text> m_textTitle;
    engine::Ref<engine::Text> m_textContents;
    engine::Ref<engine::RectTransform> m_transLayoutList;

    SimplePickerBase() = default;
    // A copy keeps the editor's settings; bag and callback come with the push.
    SimplePickerBase(const SimplePickerBase& a_other)
        : HDicObject(a_other), ViewComponent(a_other.ViewComponent), _PickerObj(a_other._PickerObj) {}

    void OnBtnClose() { Answer(ResultCode::Cancel, std::nullopt); }
    // Answers Cancel and closes; false, so the navigation pops nothing itself.
    bool OnBtnEscape() {
        OnBtnClose();
        return false;
    }
    bool IsAnswered() const { return m_bAnswered; }

    void Awake() override;
    void Start() override;

protected:
    // The start of both set-ups: the bag with its callback, the widget index, "Title" in "TextTitle" and
    // "Contents" in "TextContents" (each hidden when empty), the row list "LayoutList", the close button and
    // the choices of "ListItems".
    void InitCommon();
    // A shown copy of the row template as the list's last row, at scale 1; none without template or list.
    engine::Object* AddRow();
    void Answer(ResultCode a_code, std::optional<PopupPickerItem> a_item);

private:
    void ReadBag();

    bool m_bInit = false;
    bool m_bAnswered = false;
};

}  // namespace vesko
