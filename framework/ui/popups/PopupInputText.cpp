/*
 * Turns the popup's bag into input rows and hands what was typed back through one callback. Awake
 * installs the back key and Start runs OnInit, which reads the bag, fills the texts, the check box
 * and the rows, and wires both buttons. Either button ends in Answer, which reads the rows again
 * and calls the callback before the container closes. The size OnInit gives m_strInputTexts
 * decides how many rows are answered.
 */
#include "framework/ui/popups/PopupInputText.h"

#include <algorithm>
#include <utility>

#include "framework/ui/popups/PopupBag.h"
#include "framework/ui/popups/PopupScript.h"
#include "framework/ui/screens/HPopup.h"
#include "framework/ui/widgets/HDicMark.h"
#include "framework/ui/widgets/ToggleButton.h"
#include "platform/engine/Log.h"
#include "platform/engine/Object.h"
#include "platform/engine/Registry.h"
#include "platform/engine/ui/NativeKeyboardField.h"
#include "platform/engine/ui/Text.h"

namespace vesko {

namespace {

constexpr const char* kWho = "PopupInputText";

void SetActive(engine::Component* a_c, bool a_bActive) {
    if (a_c) a_c->object().SetActive(a_bActive);
}

void SetText(engine::Text* a_text, const std::string& a_str) {
    if (a_text) a_text->SetText(a_str);
}

}  // namespace

// Awake comes before Start, so the back key has its handler even before OnInit has read the bag.
void PopupInputText::Awake() {
    HDicObject::Awake();
    popup_script::InstallBackKey(*this);
}

void PopupInputText::Start() { OnInit(); }

// A count of 0 or below gives one row and 9 gives five, so m_strInputTexts has at least one entry
// after OnInit.
int PopupInputText::RowCount(int a_nInputFieldCount) { return std::clamp(a_nInputFieldCount, 1, kMaxRows); }

// Null for an index past the template's rows, for an empty row reference and for a row without a
// field, so callers test one result. Fields on inactive objects are found too.
engine::NativeKeyboardField* PopupInputText::FieldOfRow(size_t a_nRow) const {
    engine::Object* row = a_nRow < InputGroups.size() ? InputGroups[a_nRow].Get() : nullptr;
    return row ? row->GetComponentInChildren<engine::NativeKeyboardField>(true) : nullptr;
}

void PopupInputText::OnInit() {
    // Comes before every read below, since they all go through Params.
    if (HPopup* popup = ViewComponent.Get()) Params = popup->Params;
    InitDicObject();

    // Without a callback in the bag m_cb is empty, and Answer tests for that before the call.
    const Callback* cb = popup_bag::Read<Callback>(Params, "Callback", kWho);
    m_cb = cb ? *cb : Callback();
    const std::string title = Params.GetString("Title").value_or("");
    const std::string message = Params.GetString("Message").value_or("");
    const std::string checkMessage = Params.GetString("CheckMessage").value_or("");
    const bool check = Params.GetBool("Check");
    const bool activeOnStart = Params.GetBool("ActiveOnStart");

    const int rows = RowCount(Params.GetInt("InputFieldCount"));
    // Sized by the rows asked for, not by the template: with 3 asked for and 2 laid out the
    // callback gets three strings, the last one empty.
    m_strInputTexts.assign(static_cast<size_t>(rows), std::string());
    if (InputGroups.size() < static_cast<size_t>(rows))
        engine::Log::Warning(std::string(kWho) + ": the template holds " +
                             std::to_string(InputGroups.size()) + " input rows, fewer than the " +
                             std::to_string(rows) + " asked for");

    const auto* texts = popup_bag::Read<InitialTexts>(Params, "Texts", kWho);
    const auto* placeHolders = popup_bag::Read<std::vector<std::string>>(Params, "PlaceHolders", kWho);
    const auto* keyboardTypes = popup_bag::Read<KeyboardTypes>(Params, "KeyboardTypes", kWho);

    SetText(Texts["TextTitle"], title);
    SetText(Texts["TextMessage"], message);
    SetText(Texts["TextOK"], Params.GetString("PosBtnText").value_or(""));
    SetText(Texts["TextCancel"], Params.GetString("NegBtnText").value_or(""));
    // An empty title or message hides its object; a filled one keeps the template's active state,
    // as nothing here switches it on.
    if (title.empty()) SetActive(Texts["TextTitle"], false);
    if (message.empty()) SetActive(Texts["TextMessage"], false);

    // Stays false without a check message, and Answer then leaves "Check" in the bag as the opener
    // set it.
    m_bCheckEnable = false;
    if (checkMessage.empty()) {
        SetActive(DicMarks["CheckArea"], false);
    } else {
        if (HDicMark* label = DicMarks["CheckMessage"]) SetText(label->text(), checkMessage);
        if (HDicMark* box = DicMarks["CheckBtn"]) {
            m_checkButton.Reset(box->toggleButton());
            if (ToggleButton* toggle = m_checkButton.Get()) toggle->SetOn(check);
        }
        SetActive(DicMarks["CheckArea"], true);
        m_bCheckEnable = true;
    }

    // One slot per template row, so that a slot's index is the row's index even when rows before
    // it are skipped.
    m_inputFields.assign(InputGroups.size(), engine::Ref<engine::NativeKeyboardField>());
    for (size_t i = 0; i < InputGroups.size(); ++i) {
        engine::Object* row = InputGroups[i].Get();
        if (!row) continue;
        if (i >= static_cast<size_t>(rows)) {
            row->SetActive(false);
            continue;
        }
        row->SetActive(true);
        if (!placeHolders || i >= placeHolders->size() || (*placeHolders)[i].empty()) continue;
        engine::NativeKeyboardField* field = FieldOfRow(i);
        if (!field) continue;
        field->SetPlaceholder((*placeHolders)[i]);
        // The lists from the bag may be shorter than the row count. Each index is tested against
        // its own list, and a row past the end keeps the template's setting.
        if (keyboardTypes && i < keyboardTypes->size()) field->SetKeyboardType((*keyboardTypes)[i]);
        if (texts && i < texts->size() && (*texts)[i]) field->SetText(*(*texts)[i]);
        m_inputFields[i].Reset(field);
    }

    popup_script::Wire(*this, "BtnCancel", &PopupInputText::OnBtnCancel);
    popup_script::Wire(*this, "BtnOK", &PopupInputText::OnBtnOK);

    if (activeOnStart) {
        // The popup may be gone when the delay ends, so the task holds a reference and looks it up
        // again. If row 0 was not set up, its slot is empty and nothing is selected.
        engine::Ref<PopupInputText> self(this);
        RunOnMainThread(
            [self] {
                PopupInputText* s = self.Get();
                if (!s || s->m_inputFields.empty()) return;
                if (engine::NativeKeyboardField* first = s->m_inputFields.front().Get()) first->Select();
            },
            kActivateDelaySeconds);
    }
}

// Looks the fields up again instead of using m_inputFields, where a row without a placeholder has
// an empty slot and its typed text would be lost.
void PopupInputText::CollectTexts() {
    for (size_t i = 0; i < m_strInputTexts.size(); ++i) {
        engine::NativeKeyboardField* field = FieldOfRow(i);
        m_strInputTexts[i] = field ? field->text() : std::string();
    }
}

void PopupInputText::OnBtnOK() { Answer(ResultCode::OK); }

void PopupInputText::OnBtnCancel() { Answer(ResultCode::Cancel); }

// Cancel passes the typed texts on as well; the code tells the two apart. The answered flag is set
// before the callback runs, so a second press, even one during the callback, does nothing.
void PopupInputText::Answer(ResultCode a_code) {
    // Closes its own container, not the top popup: a popup the callback opens must stay.
    popup_script::AnswerOnce(*this, m_bAnswered, [this, a_code] {
        CollectTexts();
        // A copy: the callback may close this popup (and so this script) itself.
        if (Callback cb = m_cb) {
            // Only OK writes the box's state into the bag; after Cancel "Check" still has the
            // opener's value. A toggle that is gone counts as off.
            if (a_code == ResultCode::OK && m_bCheckEnable) {
                const ToggleButton* toggle = m_checkButton.Get();
                Params.SetBool("Check", toggle && toggle->On());
            }
            cb(a_code, m_strInputTexts, Params);
        }
    });
}

VESKO_COMPONENT(PopupInputText, .Base<HDicObject>()
                                    .Field("InputGroups", &PopupInputText::InputGroups)
                                    .Field("ViewComponent", &PopupInputText::ViewComponent)
                                    .Method("OnInit", &PopupInputText::OnInit)
                                    .Method("OnBtnOK", &PopupInputText::OnBtnOK)
                                    .Method("OnBtnCancel", &PopupInputText::OnBtnCancel)
                                    .Method("OnBtnEscape", &PopupInputText::OnBtnEscape));

}  // namespace vesko
