/*
 * Drives a popup of side-by-side wheels and an optional text field, from reading its parameter bag
 * to handing the choice to a callback. Awake installs the back key and Start runs OnInit, which
 * reads the bag, fills texts and buttons, builds the wheels and then links them to the field.
 * While open, typing moves the wheels and a wheel resting elsewhere empties the field. OK and
 * Cancel share one answered flag, and both call ReadBag first because an answer can arrive before
 * OnInit has run.
 */
#include "framework/ui/pickers/PopupScrollPicker.h"

#include "framework/ui/pickers/MassiveScrollPicker.h"
#include "framework/ui/popups/PopupScript.h"
#include "framework/ui/screens/HPopup.h"
#include "framework/ui/widgets/HDicMark.h"
#include "platform/engine/Log.h"
#include "platform/engine/Object.h"
#include "platform/engine/Registry.h"
#include "platform/engine/ui/Button.h"
#include "platform/engine/ui/HorizontalOrVerticalLayoutGroup.h"
#include "platform/engine/ui/NativeKeyboardField.h"
#include "platform/engine/ui/PickerScrollRect.h"
#include "platform/engine/ui/Text.h"

namespace vesko {

// Reading also repairs the index: with 3 entries a SelectedIndex of 3 becomes 0 and the first
// entry is returned. In an empty column every index is out of range, so it becomes 0 and the empty
// check keeps it from being used.
std::string PopupScrollPicker::ColumnItem::SelectedItem() {
    if (SelectedIndex < 0 || SelectedIndex >= static_cast<int>(ListItems.size())) SelectedIndex = 0;
    return ListItems.empty() ? std::string{} : ListItems[static_cast<size_t>(SelectedIndex)];
}

void PopupScrollPicker::Awake() {
    HDicObject::Awake();
    popup_script::InstallBackKey(*this);
}

void PopupScrollPicker::Start() { OnInit(); }

// Columns and typed-text reader change only when TakeBag returns true. The vector is copied but
// its shared_ptr elements are not cloned, so picks written later land in the caller's own objects.
void PopupScrollPicker::ReadBag() {
    if (!popup_script::TakeBag(*this, m_cb, m_bBagRead)) return;
    if (const ColumnItems* columns = Params.TryGet<ColumnItems>("ColumnItems")) {
        m_columnItems = *columns;
    } else {
        m_columnItems.clear();
        engine::Log::Error("PopupScrollPicker: the bag holds no \"ColumnItems\"; no wheel is shown");
    }
    const TypedPositions* typed = Params.TryGet<TypedPositions>("TypedPositions");
    m_typedPositions = typed ? *typed : TypedPositions{};
}

// Unreadable text yields no positions, so the loop does nothing and the wheels stay put. The flag
// keeps OnWheelRest from emptying the field the user is typing in, should a wheel report while
// ScrollTo is still running.
void PopupScrollPicker::FollowTyped(const std::string& a_strTyped) {
    MassiveScrollPicker* picker = m_picker.Get();
    if (!picker || !m_typedPositions) return;
    const std::vector<int> positions = m_typedPositions(a_strTyped);
    m_bFollowingTyped = true;
    for (size_t i = 0; i < positions.size(); ++i) picker->ScrollTo(i, positions[i]);
    m_bFollowingTyped = false;
}

void PopupScrollPicker::OnWheelRest(size_t a_nColumn, int a_nIndex) {
    engine::NativeKeyboardField* field = m_inputCustom.Get();
    if (m_bFollowingTyped || !m_typedPositions || !field || field->text().empty()) return;
    // Covers a wheel that comes to rest after the flag is down. If the text reads as {1, 30},
    // column 1 resting at 30 keeps the text, while 31 clears it; a text giving no position for
    // this column is cleared too.
    const std::vector<int> positions = m_typedPositions(field->text());
    if (a_nColumn < positions.size() && positions[a_nColumn] == a_nIndex) return;
    // The wheels now say something else than the field: they win.
    field->SetText("");
}

void PopupScrollPicker::OnInit() {
    // Lowering the flag makes each OnInit take the bag afresh, even if an early answer already
    // read it.
    m_bBagRead = false;
    ReadBag();
    InitDicMarks();
    InitTexts();
    InitButtons();

    const std::string pos = Params.GetString("PosBtnText").value_or("");
    const std::string neg = Params.GetString("NegBtnText").value_or("");
    // No negative label means no Cancel button; the back key still answers Cancel.
    if (engine::Button* cancel = Buttons["BtnCancel"]) cancel->object().SetActive(!neg.empty());

    if (HDicMark* layout = DicMarks["ColumnLayout"]) {
        if (auto* group = layout->object().GetComponent<engine::HorizontalLayoutGroup>()) {
            group->SetPadding(Params.Get<engine::RectOffset>("Padding"));
            group->SetSpacing(Params.GetFloat("Spacing"));
        }
    }

    if (engine::Text* text = Texts["TextOK"]) text->SetText(pos);
    if (engine::Text* text = Texts["TextCancel"]) text->SetText(neg);
    popup_script::Wire(*this, "BtnCancel", &PopupScrollPicker::OnBtnCancel);
    popup_script::Wire(*this, "BtnOK", &PopupScrollPicker::OnBtnOK);

    HDicMark* pickerMark = DicMarks["Picker"];
    m_picker.Reset(pickerMark ? pickerMark->object().GetComponentInChildren<MassiveScrollPicker>(true)
                              : nullptr);
    HDicMark* inputMark = DicMarks["InputFieldCustom"];
    m_inputCustom.Reset(
        inputMark ? inputMark->object().GetComponentInChildren<engine::NativeKeyboardField>(true) : nullptr);

    const bool useCustomInput = Params.GetBool("UseCustomInput");
    if (inputMark) inputMark->object().SetActive(useCustomInput);
    if (useCustomInput && m_inputCustom) m_inputCustom->SetKeyboardType(Params.GetInt("KeyboardType"));

    if (MassiveScrollPicker* picker = m_picker.Get())
        picker->Init(m_columnItems);
    else
        engine::Log::Error("PopupScrollPicker: no MassiveScrollPicker on \"Picker\"");
    // The wheels are built by Init above, so the loop finds them in place. Without a typed-text
    // reader nothing is linked, and field and wheels stay independent.
    if (MassiveScrollPicker* picker = m_picker.Get(); picker && m_typedPositions && m_inputCustom) {
        const engine::Ref<PopupScrollPicker> self(this);
        m_inputCustom->onValueChanged().AddListener([self](std::string a_strTyped) {
            if (PopupScrollPicker* p = self.Get()) p->FollowTyped(a_strTyped);
        });
        for (size_t i = 0; i < picker->_PickerScrollRect.size(); ++i)
            if (engine::PickerScrollRect* wheel = picker->_PickerScrollRect[i].Get())
                wheel->onSelectItem().AddListener([self, i](int a_nIndex) {
                    if (PopupScrollPicker* p = self.Get()) p->OnWheelRest(i, a_nIndex);
                });
    }
    OnInitExt();
}

void PopupScrollPicker::OnBtnOK() {
    popup_script::AnswerOnce(*this, m_bAnswered, [this] {
        ReadBag();
        if (MassiveScrollPicker* picker = m_picker.Get()) picker->UpdateData();
        // The typed text counts whether or not the field is shown.
        m_strRetText = m_inputCustom ? m_inputCustom->text() : std::string{};
        // The hook runs after the picks and text are stored but before they are copied, so what it
        // changes in either reaches the callback.
        OnBtnOKExt();
        // Copies: the callback may close this popup (and so this script) itself.
        const ColumnItems columns = m_columnItems;
        const std::string text = m_strRetText;
        if (CallbackResult cb = m_cb) cb(ResultCode::OK, columns, text);
    });
}

// UpdateData is not called here, so the wheels' current positions are not written to the columns.
// The callback gets a literal empty text, whatever the hook left in m_strRetText.
void PopupScrollPicker::OnBtnCancel() {
    popup_script::AnswerOnce(*this, m_bAnswered, [this] {
        ReadBag();
        OnBtnCancelExt();
        m_strRetText.clear();
        const ColumnItems columns = m_columnItems;
        if (CallbackResult cb = m_cb) cb(ResultCode::Cancel, columns, std::string{});
    });
}

bool PopupScrollPicker::OnBtnEscape() {
    OnBtnCancel();
    return false;
}

VESKO_COMPONENT(PopupScrollPicker, .Base<HDicObject>()
                                       .Field("ViewComponent", &PopupScrollPicker::ViewComponent)
                                       .Method("OnInit", &PopupScrollPicker::OnInit)
                                       .Method("OnBtnOK", &PopupScrollPicker::OnBtnOK)
                                       .Method("OnBtnCancel", &PopupScrollPicker::OnBtnCancel)
                                       .Method("OnBtnEscape", &PopupScrollPicker::OnBtnEscape));

}  // namespace vesko
