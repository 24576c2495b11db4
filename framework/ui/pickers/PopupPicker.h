#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "framework/core/data/HParams.h"
#include "framework/core/dispatch/HRunnable.h"
#include "framework/ui/widgets/HDicObject.h"
#include "platform/engine/FrameTask.h"
#include "platform/engine/Math.h"
#include "platform/engine/Ref.h"

namespace vesko {

namespace engine {
class GridLayoutGroup;
class NativeKeyboardField;
class Object;
class RectTransform;
}  // namespace engine

class HPopup;
class HScrollItem;
class HScrollRect;

// The list picker: a titled popup over a list (or a grid of one or two columns) of labelled rows with check
// marks. The user picks one item, or up to "SelectCount" items, optionally filters the rows by a search text,
// and confirms with Done or leaves with Cancel, Close or the back key. A row may hold a text field instead:
// what is typed becomes the row's label and checks it. The popup measures its list and, when the list is
// shorter than the room kept for it, lowers its layout by the free height and switches scrolling off.
//
// The items are the caller's, shared with it and changed in place: after OK their checks are the choice,
// after Cancel they are back to what they were at opening. It answers at most once, through the callback in
// its bag, and then closes itself.
class PopupPicker : public HDicObject {
public:
    enum class ResultCode : int { OK = 0, Cancel = 1 };

    // One row's data, shared between the caller and the popup.
    class PopupPickerItem {
    public:
        enum class PopupPickerItemType : int { Normal = 0, InputField = 1 };

        // The caller's own identifier; the popup does not read it.
        int Index = 0;
        // For a text-field row also what was typed.
        std::string Label;
        bool Check = false;
        PopupPickerItemType Type = PopupPickerItemType::Normal;
        // Not read by the popup: a text-field row takes its placeholder from Extra's "Placeholder".
        std::optional<std::string> Placeholder;
        HParams Extra;
        // Shown; the search sets it.
        bool Active = true;

        PopupPickerItem(int a_nIndex, std::string a_strLabel, bool a_bCheck, HParams a_extra = {},
                        PopupPickerItemType a_type = PopupPickerItemType::Normal)
            : Index(a_nIndex),
              Label(std::move(a_strLabel)),
              Check(a_bCheck),
              Type(a_type),
              Extra(std::move(a_extra)) {}
    };
    using ItemPtr = std::shared_ptr<PopupPickerItem>;
    using ItemList = std::vector<ItemPtr>;
    // (code, the checked items in list order, the popup's bag)
    using CallbackResult = HRunnable::FuncT<ResultCode, const ItemList&, const HParams&>;

    // The free height below the list's content that the fitting keeps.
    static constexpr float kFitMargin = 15.f;
    // Where the layout waits while the list is measured.
    static constexpr float kOutOfSight = 9999.f;
    // How long the layout may stay out of sight when the first build has not ended.
    static constexpr double kShowAnywaySeconds = 0.2;

    engine::Ref<HPopup> ViewComponent;
    engine::Ref<HScrollRect> Scroll;
    // Filter on every change of the search text rather than when its editing ends.
    bool UseRealtimeSearch = false;
    bool UseAutoResize = true;
    HParams Params;
    ItemList m_listItems;
    ItemList m_selItems;
    CallbackResult m_cb;
    bool m_bResizCheckEnd = false;
    std::vector<bool> m_bCheckOrigin;

    PopupPicker() = default;
    // A copy keeps the editor settings; bag, items and callback come with the push.
    PopupPicker(const PopupPicker& a_other)
        : HDicObject(a_other),
          ViewComponent(a_other.ViewComponent),
          Scroll(a_other.Scroll),
          UseRealtimeSearch(a_other.UseRealtimeSearch),
          UseAutoResize(a_other.UseAutoResize) {}

    void OnBtnDone() { Answer(ResultCode::OK); }
    void OnBtnCancel() { Answer(ResultCode::Cancel); }
    // The back key: Cancel; false, so that the navigation pops nothing by itself.
    bool OnBtnEscape();
    // The set-up, started just before the popup's first frame.
    engine::FrameTask OnInit();

    bool IsAnswered() const { return m_bAnswered; }
    int SelectCount() const { return m_nSelectCount; }
    // The list's columns: 1, unless the content is a grid and "ColumnCount" asks for more (2 at most).
    int ColumnCount() const { return m_nColumnCount; }

    void Awake() override;
    void Start() override;
    void OnDestroy() override;

private:
    // Bag, items, their checks at opening and callback; once, also ahead of the set-up when an answer comes
    // that early.
    void ReadBag();
    void Answer(ResultCode a_code);
    void Listen();
    void RebuildSelection();
    void BindRow(int a_nIndex, HScrollItem* a_row);
    engine::Object* AddInputField(engine::Object& a_label, int a_nIndex, HScrollItem* a_row);
    void OnTapRow(int a_nIndex, HScrollItem* a_row);
    void OnInputFieldEnd(int a_nIndex, HScrollItem* a_row, const std::string& a_strText);
    // Single choice: every selected item is unchecked and the selection emptied, then the item is checked.
    void CheckOnly(PopupPickerItem& a_item);
    // After a check changed: the selection is rebuilt at once, the row shows its mark and every row is bound
    // again.
    void ShowChecks(HScrollItem* a_row, const PopupPickerItem& a_item);
    void Search(const std::string& a_strText);
    void Fit();
    void ShowCheck(HScrollItem* a_row, const PopupPickerItem& a_item) const;
    PopupPickerItem* ItemAt(int a_nIndex) const;
    // Editing that ends because the popup is closing or hidden changes nothing.
    bool Closing() const;
    // The flexible frame rate, switched off for as long as the popup is open.
    void HoldFrameRate();
    void ReleaseFrameRate();
    void HideOwnLoadingPopup();

    int m_nSelectCount = 0;
    int m_nColumnCount = 1;
    float m_fCellHeight = 0;
    engine::Ref<engine::GridLayoutGroup> m_grid;
    engine::Ref<engine::RectTransform> m_layoutRoot;
    engine::Vec3 m_vtLayoutRootPos{};
    float m_fScrollViewHeight = 0;
    engine::Ref<engine::NativeKeyboardField> m_searchField;
    bool m_bBagRead = false;
    bool m_bAnswered = false;
    bool m_bClosing = false;
    bool m_bFrameRateHeld = false;
    bool m_bLoadingShown = false;
};

}  // namespace vesko
