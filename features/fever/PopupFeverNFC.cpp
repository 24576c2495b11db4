/*
 * Shows a temperature read over NFC, lets the user change it and hands it to FeverManager on save.
 * A value arrives from the bag, from the NFC receiver registered in Awake or from the wheels
 * opened by a tap, and is kept in m_fTemperature in Celsius whatever unit is displayed. OnInit
 * must run before a reading can be drawn; until then SetTemperature only stores it. Save and close
 * both end in Answer, which reports true or false to the callback.
 */
#include "features/fever/PopupFeverNFC.h"

#include <string>

#include "app/core/diary/DiagnosisQuery.h"
#include "app/core/model/AppData.h"
#include "app/core/model/AppDataFunc.h"
#include "features/fever/FeverManager.h"
#include "framework/core/data/HString.h"
#include "framework/core/data/HTime.h"
#include "framework/core/text/Language.h"
#include "framework/ui/animation/HAnimation.h"
#include "framework/ui/navigation/Navigation.h"
#include "framework/ui/popups/ClosePopup.h"
#include "framework/ui/popups/PopupScript.h"
#include "framework/ui/screens/HPopup.h"
#include "platform/engine/Object.h"
#include "platform/engine/Registry.h"
#include "platform/engine/ui/Button.h"
#include "platform/engine/ui/Text.h"

namespace vesko {

void PopupFeverNFC::Awake() {
    PublishedScript::Awake();
    // From creation on, so that a reading arriving before the first frame updates this popup and opens no
    // second one.
    const engine::Ref<PopupFeverNFC> self(this);
    m_registration = NFCReceivers::RegisterPopupFeverNFC([self](float a_fTemp) {
        if (PopupFeverNFC* p = self.Get()) p->SetTemperature(a_fTemp);
    });
}

void PopupFeverNFC::OnInit() {
    popup_script::TakeBag(*this, m_cb, m_bBagTaken);
    // Without "Temp" in the bag, a reading that came in before this call is still in the fields
    // and is shown below.
    if (const float* temp = Params.TryGet<float>("Temp")) {
        m_fTemperature = *temp;
        m_bRead = true;
    }
    InitDicObject();
    m_textTemp.Reset(Texts["TextTemp"]);
    m_textStatic.Reset(Texts["TextStatic"]);
    m_textWaiting.Reset(Texts["TextWaiting"]);
    if (engine::Text* value = m_textTemp.Get()) {
        // An animation already on the text is reused; one is added only when there is none.
        HAnimation* bounce = value->object().GetComponent<HAnimation>();
        m_aniTemp.Reset(bounce ? bounce : value->object().AddComponent<HAnimation>());
    }
    popup_script::Wire(*this, "BtnClose", &PopupFeverNFC::OnBtnClose);
    popup_script::Wire(*this, "BtnSave", &PopupFeverNFC::OnBtnSave);
    popup_script::Wire(*this, "TextTemp", &PopupFeverNFC::OnBtnTemp);
    // Has to be set before the call below, since SetTemperature returns early while it is false
    // and the value would not be drawn.
    m_bInit = true;
    if (m_bRead) {
        SetTemperature(m_fTemperature);
        return;
    }
    // Opened before any reading: no value is offered until the patch or the wheels give one; the value's
    // place says what the popup waits for and that it takes a tap.
    if (engine::Text* value = m_textTemp.Get()) value->SetText("");
    ShowWaiting(true);
    if (engine::Text* message = m_textStatic.Get())
        message->SetText(Language::GetString("msg_nfc_guide_step_4"));
    if (engine::Button* save = Buttons["BtnSave"]) save->object().SetActive(false);
}

void PopupFeverNFC::SetTemperature(float a_fTemp) {
    m_fTemperature = a_fTemp;
    m_bRead = true;
    // A reading before the first frame is shown by OnInit.
    if (!m_bInit) return;
    ShowWaiting(false);
    const int unit = AppData::current().option.UnitTemp();
    // A reading below the minimum is still displayed, but with an error text in the user's unit
    // and without the save button. A later plausible reading or a value from the wheels brings the
    // button back.
    const bool plausible = a_fTemp >= kMinTempC;
    if (engine::Text* message = m_textStatic.Get())
        message->SetText(Language::GetString(plausible   ? "msg_popup_nfc"
                                             : unit == 1 ? "error_nfc_04_F"
                                                         : "error_nfc_04_C"));
    if (engine::Button* save = Buttons["BtnSave"]) save->object().SetActive(plausible);
    // Paired with the enable call in BounceEnded, or in OnDestroy when the popup goes away first.
    if (Navigation* nav = Navigation::current()) nav->DisableFlexibleFrameRate();
    m_bBouncing = true;
    // The unit tag is ours around our own number and unit name: nothing typed or received reaches it.
    if (engine::Text* value = m_textTemp.Get())
        value->SetText(AppDataFunc::TempConvertor::Create().SetC(a_fTemp).GetTempStr(unit, false) +
                       "<size=100>" + AppData::current().option.UnitTempStr() + "</size>");
    PlayBounce();
}

void PopupFeverNFC::ShowWaiting(bool a_bWaiting) {
    if (engine::Text* waiting = m_textWaiting.Get()) waiting->object().SetActive(a_bWaiting);
}

void PopupFeverNFC::PlayBounce() {
    HAnimation* bounce = m_aniTemp.Get();
    // With nothing to animate, the end is reported at once, so that the frame rate does not stay
    // switched over.
    if (!bounce) {
        BounceEnded();
        return;
    }
    const engine::Ref<PopupFeverNFC> self(this);
    // Drops the steps left from an earlier reading, so the new bounce starts from its first step.
    bounce->ClearScaleAnimation();
    bounce->AddScaleAnimation(engine::Vec3{1, 1, 1}, engine::Vec3{1.4f, 0.8f, 1}, 0.1f);
    bounce->AddScaleAnimation(engine::Vec3{0.8f, 1.2f, 1}, 0.1f);
    bounce->AddScaleAnimation(engine::Vec3{1.15f, 0.9f, 1}, 0.06f);
    // The last step returns the scale to 1 and alone carries the end callback; a step added after
    // it would run past the reported end.
    bounce->AddScaleAnimation(engine::Vec3{1, 1, 1}, 0.06f, -1, nullptr, [self] {
        if (PopupFeverNFC* p = self.Get()) p->BounceEnded();
    });
    bounce->PlayScaleAnimation();
}

void PopupFeverNFC::BounceEnded() {
    // A second reading restarts the bounce; only its last step switches the rate back.
    if (HAnimation* bounce = m_aniTemp.Get(); bounce && bounce->QueuedCount(HAnimation::AnimationType::Scale))
        return;
    m_bBouncing = false;
    if (Navigation* nav = Navigation::current()) nav->EnableFlexibleFrameRate();
}

void PopupFeverNFC::OnBtnTemp() {
    const std::string shown = m_textTemp ? m_textTemp->text() : "";
    const engine::Ref<PopupFeverNFC> self(this);
    m_colTempItems.Open(shown, [self](const std::string& a_strText) {
        PopupFeverNFC* p = self.Get();
        if (!p) return;
        if (engine::Text* value = p->m_textTemp.Get()) value->SetText(a_strText);
        const int unit = AppData::current().option.UnitTemp();
        // Save records what the popup shows.
        p->m_fTemperature = AppDataFunc::TempConvertor::Create().Set(HString::ToAtof(a_strText), unit).Get(0);
        p->m_bRead = true;
        p->ShowWaiting(false);
        // The button may be hidden, either because nothing was read yet or because the reading was
        // too low. The picked value is not checked here; OnBtnSave does that.
        if (engine::Button* save = p->Buttons["BtnSave"]) save->object().SetActive(true);
    });
}

void PopupFeverNFC::OnBtnSave() {
    if (m_bAnswered) return;
    AppData& model = AppData::current();
    const DateTime now = HTime::Now();
    // The fever starts now unless the newest episode row of the last four days has an empty
    // "data_2" and a readable "data_1", which then becomes the start. With "data_1" two days back,
    // the new temperature joins a fever that began two days ago.
    DateTime feverStart = now;
    HKeyValueData episodes =
        model.DataCache.GetWhenFeverListCache("TMP", now.AddDays(-4), "order by date desc limit 0, 1", true);
    if (const HKeyValueDataNode::Ptr episode = episodes[0];
        episode && DiagnosisQuery::Member(*episode, "data_2").empty()) {
        if (std::optional<DateTime> start =
                HString::TryParseDateTime(DiagnosisQuery::Member(*episode, "data_1")))
            feverStart = *start;
    }
    bool convulsion = false;
    if (const HKeyValueDataNode::Ptr child = model.DataCache.SelBabyData())
        convulsion = HString::ToAtoi(DiagnosisQuery::Member(*child, "convulsion"), 0) == 1;
    // The plausibility check and the recorder both get the value in the user's unit, so the stored
    // Celsius value is converted first.
    const int unit = model.option.UnitTemp();
    const float value = AppDataFunc::TempConvertor::Create().SetC(m_fTemperature).Get(unit);
    // A reading the recorder would refuse is not reported as saved: the popup stays for another value.
    if (!FeverManager::IsPlausible(value, unit)) {
        if (Navigation* nav = Navigation::current())
            nav->PushPopupAlert(Language::GetString("temp_not_recorded"), {}, "",
                                Language::GetString("BTN_OK"));
        return;
    }
    // The save runs on after this popup has closed.
    FeverManager::current().InputTemp(value, 1, feverStart, now, "NFC", convulsion, nullptr, {}, "", "", true,
                                      true);
    // Reached only for a value that passed the check; a refused one leaves the input view and this
    // popup as they are.
    if (Navigation* nav = Navigation::current()) nav->PopView("ViewInputTemp");
    Answer(true);
}

void PopupFeverNFC::OnBtnClose() { Answer(false); }

bool PopupFeverNFC::OnBtnEscape() {
    OnBtnClose();
    return false;
}

void PopupFeverNFC::Answer(bool a_bSaved) {
    // Repeated from OnInit because the popup can be closed before OnInit has run, and the callback
    // would then still be unset.
    popup_script::TakeBag(*this, m_cb, m_bBagTaken);
    popup_script::AnswerOnce(*this, m_bAnswered, [this, a_bSaved] {
        if (m_cb) m_cb(a_bSaved);
    });
}

void PopupFeverNFC::OnDestroy() {
    // Released first, so that no further reading is delivered to a popup being torn down.
    m_registration.Reset();
    // Closed during the bounce: its end never comes.
    if (m_bBouncing) {
        m_bBouncing = false;
        if (Navigation* nav = Navigation::current()) nav->EnableFlexibleFrameRate();
    }
    PublishedScript::OnDestroy();
}

VESKO_COMPONENT(PopupFeverNFC, .Base<HDicObject>()
                                   .Field("ViewComponent", &PopupFeverNFC::ViewComponent)
                                   .Method("OnInit", &PopupFeverNFC::OnInit)
                                   .Method("OnBtnEscape", &PopupFeverNFC::OnBtnEscape)
                                   .Method("OnBtnSave", &PopupFeverNFC::OnBtnSave)
                                   .Method("OnBtnClose", &PopupFeverNFC::OnBtnClose)
                                   .Method("OnBtnTemp", &PopupFeverNFC::OnBtnTemp));

}  // namespace vesko
