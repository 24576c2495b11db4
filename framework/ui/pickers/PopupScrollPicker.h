#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "framework/core/data/HParams.h"
#include "framework/core/dispatch/HRunnable.h"
#include "framework/ui/widgets/HDicObject.h"
#include "platform/engine/Ref.h"

namespace vesko {

namespace engine {
class NativeKeyboardField;
}

class HPopup;
class MassiveScrollPicker;

// The wheel picker popup: one wheel per column side by side, each optionally followed by a unit label, and
// optionally a field to type the value by hand instead. It answers once, through the callback in its bag
// ("Callback"), and closes itself. OK first writes the picked entries into the caller's columns, so the
// caller reads them from its own objects; Cancel and the back key leave the (clamped) start entries and
// answer an empty typed text. When the bag holds "TypedPositions", the wheels follow the typed text as it
// changes, and a wheel turned away from it empties the field, so that OK answers what the wheels show.
class PopupScrollPicker : public HDicObject {
public:
    // One wheel, shared between the caller and the popup.
    class ColumnItem {
    public:
        std::vector<std::string> ListItems;
        // The entry to start at; after OK the picked one.
        int SelectedIndex = 0;
        // Shown right of the wheel; no label when empty.
        std::string UnitString;

        // Entry SelectedIndex, which is first reset to 0 when out of range; "" for a column without entries.
        std::string SelectedItem();
    };
    using ColumnItems = std::vector<std::shared_ptr<ColumnItem>>;
    enum class ResultCode : int { OK = 0, Cancel = 1 };
    // The code, the caller's columns and the typed text ("" for Cancel).
    using CallbackResult = HRunnable::FuncT<ResultCode, const ColumnItems&, const std::string&>;
    // The wheel positions a typed text stands for, one per column; none for a text that does not read.
    using TypedPositions = std::function<std::vector<int>(const std::string&)>;

    engine::Ref<HPopup> ViewComponent;
    HParams Params;
    CallbackResult m_cb;
    engine::Ref<MassiveScrollPicker> m_picker;
    engine::Ref<engine::NativeKeyboardField> m_inputCustom;
    ColumnItems m_columnItems;
    std::string m_strRetText;

    PopupScrollPicker() = default;
    // A copy keeps the container reference; bag, callback and columns come with the push.
    PopupScrollPicker(const PopupScrollPicker& a_other)
        : HDicObject(a_other), ViewComponent(a_other.ViewComponent) {}

    void OnInit();
    void OnBtnOK();
    void OnBtnCancel();
    // The back-key handler: answers Cancel; false, so the navigation pops nothing by itself.
    bool OnBtnEscape();
    bool IsAnswered() const { return m_bAnswered; }

    // For kinds built on this popup: the end of OnInit, just before the OK answer, just before the Cancel
    // answer.
    virtual void OnInitExt() {}
    virtual void OnBtnOKExt() {}
    virtual void OnBtnCancelExt() {}

    void Awake() override;
    void Start() override;

private:
    // The callback and the columns from the container's bag; also before the first frame, when the back key
    // comes that early.
    void ReadBag();
    void FollowTyped(const std::string& a_strTyped);
    void OnWheelRest(size_t a_nColumn, int a_nIndex);

    TypedPositions m_typedPositions;
    bool m_bFollowingTyped = false;
    bool m_bBagRead = false;
    bool m_bAnswered = false;
};

}  // namespace vesko
