#include "features/account/ViewAddBaby.h"

#include <memory>
#include <string>

#include "app/core/AppData.h"
#include "app/core/AppDataFunc.h"
#include "app/core/DBFever.h"
#include "framework/core/data/HString.h"
#include "framework/core/data/HTime.h"
#include "framework/core/text/Language.h"
#include "framework/ui/navigation/Navigation.h"
#include "framework/ui/pickers/PopupDatePicker.h"
#include "framework/ui/widgets/HDicMark.h"
#include "framework/ui/widgets/ToggleButtonSelector.h"
#include "platform/engine/Log.h"
#include "platform/engine/Object.h"
#include "platform/engine/Registry.h"
#include "platform/engine/Task.h"
#include "platform/engine/ui/Button.h"
#include "platform/engine/ui/NativeKeyboardField.h"
#include "platform/engine/ui/Text.h"

namespace vesko {

namespace {

void Alert(const std::string& a_strKey) {
    if (Navigation* nav = Navigation::current())
        nav->PushPopupAlert(Language::GetString(a_strKey), {}, "", Language::GetString("BTN_OK"));
}

}  // namespace

void ViewAddBaby::OnInit() {
    TakeBag();
    InitDicObject();
    const DateTime now = HTime::Now();
    m_dateBirthday = DateTime(now.Year(), now.Month(), now.Day());
    const engine::Ref<ViewAddBaby> self(this);
    auto wire = [&](const char* a_szName, void (ViewAddBaby::*a_method)()) {
        if (engine::Button* button = Buttons[a_szName])
            button->onClick().AddListener([self, a_method] {
                if (ViewAddBaby* v = self.Get()) (v->*a_method)();
            });
    };
    wire("BtnBack", &ViewAddBaby::OnBtnBack);
    wire("BtnBirthday", &ViewAddBaby::OnBtnBirthday);
    wire("BtnSave", &ViewAddBaby::OnBtnSave);
    if (engine::NativeKeyboardField* weight = Field("InputFieldWeight")) {
        weight->onEndEdit().AddListener([self](std::string a_strTyped) {
            ViewAddBaby* v = self.Get();
            if (engine::NativeKeyboardField* field = v ? v->Field("InputFieldWeight") : nullptr)
                field->SetText(AppDataFunc::ToValidWeight(a_strTyped));
        });
    }
    if (engine::Text* unit = Texts["TextWeightUnit"])
        unit->SetText(AppData::current().option.UnitWeight() == 1 ? "lb" : "kg");
    ShowBirthday();
}

engine::NativeKeyboardField* ViewAddBaby::Field(const char* a_szName) {
    HDicMark* mark = DicMarks[a_szName];
    return mark ? mark->object().GetComponent<engine::NativeKeyboardField>() : nullptr;
}

void ViewAddBaby::ShowBirthday() {
    if (engine::Text* text = Texts["TextBirthday"])
        text->SetText(HString::ToDateTimeToA(m_dateBirthday).substr(0, 10));
}

void ViewAddBaby::OnBtnBirthday() {
    Navigation* nav = Navigation::current();
    if (!nav) return;
    const engine::Ref<ViewAddBaby> self(this);
    nav->PushPopupDatePicker(
        m_dateBirthday,
        [self](PopupDatePicker::ResultCode a_code, DateTime a_picked) {
            ViewAddBaby* v = self.Get();
            if (v && a_code == PopupDatePicker::ResultCode::OK) v->ApplyBirthday(a_picked);
        },
        PopupDatePicker::PickerType::DATE, "OK", "Cancel", "", true);
}

void ViewAddBaby::ApplyBirthday(const DateTime& a_dtPicked) {
    if (a_dtPicked > HTime::Now()) {
        Alert("over_time");
        return;
    }
    m_dateBirthday = DateTime(a_dtPicked.Year(), a_dtPicked.Month(), a_dtPicked.Day());
    ShowBirthday();
}

void ViewAddBaby::OnBtnSave() {
    if (m_bSaving) return;
    engine::NativeKeyboardField* name = Field("InputFieldName");
    if (!name || name->text().empty()) {
        Alert("add_baby_no_name");
        return;
    }
    m_bSaving = true;
    StartFrameTask(SaveTask());
}

engine::FrameTask ViewAddBaby::SaveTask() {
    AppData& model = AppData::current();
    // Held for the whole save: a sign-out meanwhile leaves this diary to us.
    const std::shared_ptr<DBFever> diary = model.dbFever;
    if (!diary) {
        m_bSaving = false;
        co_return;
    }
    const int64_t id = co_await diary->GetNextLocalIndexAsync();
    if (id == 0) {
        m_bSaving = false;
        Alert("COMMON_ERROR_ALERT_ERROR");
        co_return;
    }
    int gender = kGenderBoy;
    if (HDicMark* mark = DicMarks["ToggleButtonSelGender"])
        if (auto* selector = mark->object().GetComponent<ToggleButtonSelector>())
            gender = selector->SelectedIndex() == 1 ? kGenderGirl : kGenderBoy;
    const engine::NativeKeyboardField* weightField = Field("InputFieldWeight");
    const float typed =
        HString::ToAtof(AppDataFunc::ToValidWeight(weightField ? weightField->text() : ""), 0.0f);
    const float kg = AppDataFunc::WeightConvertor::Create().Set(typed, model.option.UnitWeight()).Get(0);

    auto child = HKeyValueDataNode::Create(std::to_string(id));
    child->SetChild("_id", std::to_string(id));
    child->SetChild("user_sn", std::to_string(model.user.UserNo));
    child->SetChild("name", Field("InputFieldName")->text());
    child->SetChild("birthday", HString::ToDateTimeToA(m_dateBirthday));
    child->SetChild("gender", std::to_string(gender));
    child->SetChild("weight", HString::ToFtoa(kg));
    child->SetChild("convulsion", "0");
    child->SetChild("sensing_gaps", "0");
    child->SetChild("last_update_weight", HString::ToDateTimeToA(HTime::Now()));
    child->SetChild("is_delete", "0");
    if (!co_await diary->UpdateBabyDataItemAsync(child)) {
        m_bSaving = false;
        Alert("COMMON_ERROR_ALERT_ERROR");
        co_return;
    }
    co_await model.DataCache.UpdateBabyListCacheAsync();
    model.DataCache.SetSelBabyID(id);
    if (const auto* cb = Params.TryGet<HRunnable::FuncT<HParams>>("Callback"); cb && *cb)
        (*cb)(HParams().SetBool("UPDATED", true));
    OnBtnBack();
}

void ViewAddBaby::OnBtnBack() {
    Navigation* nav = Navigation::current();
    if (HView* view = ViewComponent.Get(); nav && view) nav->PopView(view, true);
}

bool ViewAddBaby::OnBtnEscape() {
    OnBtnBack();
    return false;
}

VESKO_COMPONENT(ViewAddBaby, .Base<HDicObject>()
                                 .Field("ViewComponent", &ViewAddBaby::ViewComponent)
                                 .Method("OnInit", &ViewAddBaby::OnInit)
                                 .Method("OnBtnEscape", &ViewAddBaby::OnBtnEscape)
                                 .Method("OnBtnSave", &ViewAddBaby::OnBtnSave));

}  // namespace vesko
