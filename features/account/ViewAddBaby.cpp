/*
 * Runs the form that adds a child or edits a stored one, and writes it to the diary. InitTask
 * prepares m_babyDataCur, a private copy of the child or a new row; FillWidgets puts a stored
 * child on the screen, ReadEntered collects the form again and Differs decides whether SaveTask
 * has to write. The widgets hold state of their own: colour index 1 on the birthday text means
 * that a date is set. m_bReady blocks saving until the form is filled, the button lock covers a
 * save or delete in progress, and m_bClosed lets the screen be popped once.
 */
#include "features/account/ViewAddBaby.h"

#include <memory>
#include <string>
#include <utility>

#include "app/core/diary/DBFever.h"
#include "app/core/model/AppData.h"
#include "app/device/native/AlarmManager.h"
#include "app/device/native/NativeManager.h"
#include "features/account/ChildProfileRules.h"
#include "framework/core/data/HString.h"
#include "framework/core/data/HTime.h"
#include "framework/core/resources/HResLoader.h"
#include "framework/core/text/Language.h"
#include "framework/ui/navigation/Navigation.h"
#include "framework/ui/popups/PopupAlert.h"
#include "framework/ui/widgets/HColorSelector.h"
#include "framework/ui/widgets/HDicMark.h"
#include "framework/ui/widgets/ToggleButton.h"
#include "framework/ui/widgets/ToggleButtonSelector.h"
#include "platform/engine/Log.h"
#include "platform/engine/Object.h"
#include "platform/engine/Registry.h"
#include "platform/engine/render/Sprites.h"
#include "platform/engine/ui/Button.h"
#include "platform/engine/ui/NativeKeyboardField.h"
#include "platform/engine/ui/Text.h"

namespace vesko {

namespace {

constexpr const char* kRiskCache = "MAIN_HIGH_RISK_LIST";
constexpr const char* kCountryCache = "MAIN_COUNTRY";
constexpr const char* kCountryLocaleCache = "MAIN_COUNTRY_LOCALE";

DateTime Today() {
    const DateTime now = HTime::Now();
    return DateTime(now.Year(), now.Month(), now.Day());
}

std::string DateText(const DateTime& a_date) { return HString::ToDateTimeToA(a_date).substr(0, 10); }

// Without a Navigation nothing is shown and a_cb does not run, so steps placed in the callback,
// such as closing the screen after a save, depend on the alert.
void Alert(const std::string& a_strKey, PopupAlert::Callback a_cb = {}) {
    if (Navigation* nav = Navigation::current())
        nav->PushPopupAlert(Language::GetString(a_strKey), std::move(a_cb), "",
                            Language::GetString("BTN_OK"));
}

std::string Member(HKeyValueData& a_row, const char* a_szKey) {
    const HKeyValueDataNode* child = a_row.FindChild(a_szKey);
    return child ? child->Value() : "";
}

// The entries of a data-set list keyed by one of their fields; the rows are copies, since keying a row
// attaches it anew.
HKeyValueData Keyed(const char* a_szList, const char* a_szKey) {
    HKeyValueDataNode* list = AppData::current().Data["MAIN"].FindChild(a_szList);
    HKeyValueData keyed;
    if (!list) {
        engine::Log::Warning(std::string("ViewAddBaby: the data set MAIN has no list ") + a_szList);
        return keyed;
    }
    for (int i = 0; i < list->Count(); ++i)
        if (const HKeyValueDataNode::Ptr row = (*list)[i]) {
            HKeyValueDataNode::Ptr copy = row->AllocClone();
            const HKeyValueDataNode* key = copy->FindChild(a_szKey);
            keyed.SetChild(key ? key->Value() : "", copy);
        }
    return keyed;
}

// The shared tree of the data cache, filled once when it is empty.
HKeyValueData& SharedLookup(const char* a_szCache, const char* a_szList, const char* a_szKey) {
    HKeyValueData& cache = AppData::current().DataCache[a_szCache];
    // An empty tree counts as not yet built: if the data set had no such list, the next call tries
    // again.
    if (cache.Count() == 0) cache = Keyed(a_szList, a_szKey);
    return cache;
}

// Openers pass the id as an int or as a 64-bit id.
int64_t BabyIDOf(const HParams& a_params) {
    if (const int64_t* id = a_params.TryGet<int64_t>("BabyID")) return *id;
    return a_params.GetInt("BabyID");
}

}  // namespace

// One script serves two templates, told apart by the name of the object alone.
bool ViewAddBaby::IsCompanion() const { return object().name() == kCompanionTemplate; }

void ViewAddBaby::OnInit() {
    TakeBag();
    InitDicObject();
    InitToggleButtons();
    m_dateBirthday = Today();
    const engine::Ref<ViewAddBaby> self(this);
    auto wire = [&](const char* a_szName, void (ViewAddBaby::*a_method)()) {
        // A button that the template lacks is skipped without a message. The handler copies
        // a_method, because the arguments of the wire lambda are gone by the time of a click.
        if (engine::Button* button = Buttons[a_szName])
            button->onClick().AddListener([self, a_method] {
                if (ViewAddBaby* v = self.Get()) (v->*a_method)();
            });
    };
    wire("BtnBack", &ViewAddBaby::OnBtnBack);
    wire("BtnDel", &ViewAddBaby::OnBtnDel);
    wire("UserPhoto", &ViewAddBaby::OnBtnPhoto);
    wire("BtnBirthday", &ViewAddBaby::OnBtnBirthday);
    wire("BtnWeight", &ViewAddBaby::OnBtnWeight);
    wire("BtnSave", &ViewAddBaby::OnBtnSave);
    wire("BtnRisks", &ViewAddBaby::OnBtnRisks);
    // Until a date is picked the field says what to do.
    SetText("TextBirthday", Language::GetString("txt_select"));
    // Index 0 is the look of a field not yet filled and 1 that of an entered value. For the
    // birthday it is more than a look: OnBtnSave takes any index but 1 as no date, since the text
    // itself already holds the prompt.
    SetColor("TextBirthday", 0);
    SetColor("TextWeight", 0);
    StartFrameTask(InitTask());
}

engine::FrameTask ViewAddBaby::InitTask() {
    AppData& model = AppData::current();
    m_nUnitWeight = model.option.UnitWeight();
    SetText("TextUnitWeight", Language::GetString(m_nUnitWeight == 1 ? "lb" : "kg"));

    const std::string mode = Params.GetString("Mode").value_or("");
    // Both modes work on a stored child; any other value, or none, starts a new one.
    if (mode == "Modify" || mode == "Covid19") {
        AppDataCache& cache = model.DataCache;
        HKeyValueDataNode::Ptr child = cache.GetBabyData(BabyIDOf(Params));
        // An id that is not in the cache falls back to the selected child; with neither, the
        // screen closes and m_bReady stays false.
        if (!child) child = cache.SelBabyData();
        if (!child) {
            OnBtnBack();
            co_return;
        }
        m_nViewMode = mode == "Modify" ? kModeModify : kModeCovid;
        // A deep copy: the cached row stays as it is until the write succeeds.
        m_babyDataCur = HKeyValueData::FromJsonString(child->ToJsonString());
    } else {
        m_nViewMode = kModeAdd;
        SetMarkActive("BtnDel", false);
        m_babyDataCur = HKeyValueData();
        const std::shared_ptr<DBFever> diary = model.dbFever;
        // The diary is kept in a local shared_ptr, so it stays alive through the wait even if the
        // model lets go of it.
        const int64_t id = diary ? co_await diary->GetNextLocalIndexAsync() : 0;
        if (id == 0) engine::Log::Error("ViewAddBaby: no local id for a new child");
        m_babyDataCur.SetChild("_id", std::to_string(id));
        m_babyDataCur.SetChild("user_sn", std::to_string(AppData::current().user.UserNo));
    }
    // The last digit of the mode sorts the modes: 1 edits a stored child, 0 creates one (see isNew
    // in SaveTask). The chosen ids have to be read before GetLocale, whose answer builds the
    // picker rows from them.
    if (m_nViewMode % 10 == 1)
        m_chosenRiskIds = ChildProfileRules::RiskIds(Member(m_babyDataCur, "highrisks"));

    m_dataHighRiskCache = SharedLookup(kRiskCache, "HIGH_RISK_LIST", "ID");
    m_dataCountryCache = SharedLookup(kCountryCache, "COUNTRY", "ID");
    m_dataCountryLocaleCache = SharedLookup(kCountryLocaleCache, "COUNTRY", "LOCALE");
    const engine::Ref<ViewAddBaby> self(this);
    // The three lookups are filled before this call because the answer uses them; it may come when
    // the screen is gone, hence the Ref.
    NativeManager::GetLocale([self](std::string a_strLocale) {
        if (ViewAddBaby* v = self.Get()) {
            v->BuildRiskRows(a_strLocale);
            v->UpdateView();
        }
    });
    OnInitExt();
    // A stored child is shown a frame later, and FillWidgets then sets m_bReady; a new one has
    // nothing to fill in and can be saved from now on.
    if (m_nViewMode % 10 == 1) {
        RunNextFrameOnMainThread([self] {
            if (ViewAddBaby* v = self.Get()) v->FillWidgets();
        });
    } else {
        m_bReady = true;
    }
}

void ViewAddBaby::BuildRiskRows(const std::string& a_strLocale) {
    m_ltPickerRiskItems =
        ChildProfileRules::HighRiskRows(m_dataHighRiskCache, m_dataCountryLocaleCache, a_strLocale,
                                        Language::LANGUAGE_PREFIX(), m_chosenRiskIds);
}

void ViewAddBaby::FillWidgets() {
    SetText("TextTitle", Language::GetString("baby_info"));
    SetMarkActive("BtnDel", m_nViewMode == kModeModify);
    const std::string stored = Member(m_babyDataCur, "birthday");
    const std::optional<DateTime> born = ChildProfileRules::Birthday(stored);
    if (born) m_dateBirthday = *born;
    if (engine::NativeKeyboardField* name = NameField()) name->SetText(Member(m_babyDataCur, "name"));
    if (ToggleButtonSelector* gender = Gender()) {
        // A missing gender gives the fallback -1 and selects nothing, so that a save asks for it
        // instead of taking index 0 for granted.
        const int index = HString::ToAtoi(Member(m_babyDataCur, "gender"), -1);
        if (index >= 0) gender->Select(index, true);
    }
    const std::optional<std::string> weight =
        ChildProfileRules::ShownWeight(Member(m_babyDataCur, "weight"), m_nUnitWeight);
    SetText("TextWeight", weight.value_or(""));
    if (ToggleButton* convulsion = Convulsion())
        convulsion->SetButtonOn(HString::ToAtoi(Member(m_babyDataCur, "convulsion"), 0) == 1);
    // A birthday that does not read stays unset, so the save asks for it.
    if (born) {
        SetText("TextBirthday", m_nViewMode == kModeCovid ? stored : DateText(m_dateBirthday));
        SetColor("TextBirthday", 1);
    }
    // Comes after SetText, since it judges by what the widget now shows: no weight gives the
    // unfilled look.
    SetColor("TextWeight", TextOf("TextWeight").empty() ? 0 : 1);
    m_strPhotoPath = Member(m_babyDataCur, "url_baby_photo");
    if (!m_strPhotoPath.empty()) StartFrameTask(LoadPhotoTask(m_strPhotoPath, true, false));
    OnUpdateViewExt();
    // Set last: a save before this point would read half-filled widgets.
    m_bReady = true;
}

engine::FrameTask ViewAddBaby::LoadPhotoTask(std::string a_strPath, bool a_bUseCache, bool a_bCrop) {
    // Ends with this screen, so nothing below runs once it is gone.
    const engine::SpriteHandle sprite = co_await HResLoader::LoadSpriteAsync(a_strPath, a_bUseCache);
    if (!sprite) co_return;
    const Texture texture = engine::TextureOf(*sprite);
    // Two uses share the load: the stored photo is shown as it is, while with a_bCrop the picture
    // goes to the crop view first and only its answer reaches ApplyPhoto.
    if (!a_bCrop) {
        ShowPhoto(texture);
        co_return;
    }
    Navigation* nav = Navigation::current();
    if (!nav || !texture) co_return;
    const engine::Ref<ViewAddBaby> self(this);
    nav->PushImageCropView(
        [self](Texture a_cropped) {
            if (ViewAddBaby* v = self.Get()) v->ApplyPhoto(std::move(a_cropped));
        },
        texture, 1, 1, kPhotoSize, kPhotoSize);
}

void ViewAddBaby::UpdateView() {
    std::string joined;
    // The checked labels become one line: two rows "A" and "B" give "A, B". The separator goes in
    // front of every label but the first, so none is left over at the end.
    for (const PopupPicker::ItemPtr& row : m_ltPickerRiskItems)
        if (row && row->Check) joined += (joined.empty() ? "" : ", ") + row->Label;
    if (joined.empty()) {
        SetText("TextRisks", Language::GetString("txt_select"));
        SetColor("TextRisks", 0);
    } else {
        SetText("TextRisks", joined);
        SetColor("TextRisks", 1);
    }
    OnUpdateViewExt();
}

// Checks name, birthday, gender and weight in this order and stops at the first gap. The lock
// taken at the end is given back by SaveTask only if the write fails; after a success it holds
// until the screen closes.
void ViewAddBaby::OnBtnSave() {
    if (IsButtonsLock() || !m_bReady) return;
    engine::NativeKeyboardField* name = NameField();
    if (!name || name->text().empty()) return Alert("name_hint");
    if (ColorIndex("TextBirthday") != 1) return Alert("birth_hint");
    if (ToggleButtonSelector* gender = Gender(); !gender || gender->SelectedIndex() < 0)
        return Alert("gender_hint");
    if (TextOf("TextWeight").empty()) return Alert("weight_hint");
    if (!CheckCovid()) return;
    LockButtons();
    StartFrameTask(SaveTask());
}

ViewAddBaby::Entered ViewAddBaby::ReadEntered() {
    Entered e;
    if (engine::NativeKeyboardField* name = NameField()) e.name = name->text();
    e.birthday = TextOf("TextBirthday");
    if (ToggleButtonSelector* gender = Gender()) e.gender = gender->SelectedIndex();
    e.weight = TextOf("TextWeight");
    if (ToggleButton* convulsion = Convulsion()) e.convulsion = convulsion->On();
    // Joins the ids without spaces and in the order of the picker rows: checked rows with the ids
    // 3 and 7 give "3,7". Differs compares this text as a whole, so the same ids stored in another
    // order count as a change.
    for (const PopupPicker::ItemPtr& row : m_ltPickerRiskItems)
        if (row && row->Check)
            e.highrisks += (e.highrisks.empty() ? "" : ",") + row->Extra.GetString("ID").value_or("");
    return e;
}

bool ViewAddBaby::Differs(const Entered& a_e) {
    HKeyValueData& cur = m_babyDataCur;
    // Gender and convulsion are compared as numbers, so a child stored without "convulsion" equals
    // a switch that is off; a missing gender reads as -1 and matches no selected index.
    return HString::ToAtoi(Member(cur, "gender"), -1) != a_e.gender || Member(cur, "name") != a_e.name ||
           Member(cur, "birthday") != a_e.birthday || Member(cur, "weight") != a_e.weight ||
           HString::ToAtoi(Member(cur, "convulsion"), 0) != (a_e.convulsion ? 1 : 0) ||
           Member(cur, "highrisks") != a_e.highrisks || Member(cur, "url_baby_photo") != m_strPhotoPath;
}

engine::FrameTask ViewAddBaby::SaveTask() {
    const Entered entered = ReadEntered();
    // Nothing changed: the screen closes without a write, without the "saved" alert and without
    // the opener's callback, but the OnBtnDoneExt step still runs.
    if (!Differs(entered)) {
        co_await OnBtnDoneExt();
        OnBtnBack();
        co_return;
    }
    m_babyDataCur.SetChild("name", entered.name);
    m_babyDataCur.SetChild("birthday", entered.birthday);
    m_babyDataCur.SetChild("gender", std::to_string(entered.gender));
    // FillWidgets converted the weight to the user's unit for display; this turns the entered
    // value back into the stored form.
    m_babyDataCur.SetChild("weight", ChildProfileRules::StoredWeight(entered.weight, m_nUnitWeight));
    m_babyDataCur.SetChild("convulsion", entered.convulsion ? "1" : "0");
    m_babyDataCur.SetChild("highrisks", entered.highrisks);
    m_babyDataCur.SetChild("url_baby_photo", m_strPhotoPath);
    AppData& model = AppData::current();
    const bool isNew = m_nViewMode % 10 == 0;
    const int64_t id = DBFever::ParseId(Member(m_babyDataCur, "_id")).value_or(0);
    if (isNew) {
        if (m_babyDataCur.FindChild("is_delete") == nullptr) m_babyDataCur.SetChild("is_delete", "0");
        model.DataCache.SetSelBabyID(id);
    }
    // Held for the whole save: a sign-out meanwhile leaves this diary to us.
    const std::shared_ptr<DBFever> diary = model.dbFever;
    if (!diary || !co_await diary->UpdateBabyDataItemAsync(m_babyDataCur)) {
        engine::Log::Error("ViewAddBaby: the child could not be written");
        UnlockButtons();
        Alert("COMMON_ERROR_ALERT_ERROR");
        co_return;
    }
    AppDataCache& cache = AppData::current().DataCache;
    // The cached list is read anew before the opener's callback runs, so the opener finds the
    // saved child in it.
    co_await cache.UpdateBabyListCacheAsync();
    // A read of the selected child while the new row was on its way found no such child and selected the
    // first one; the new child is the selected one once it is in the list.
    if (isNew) cache.SetSelBabyID(id);
    co_await OnBtnDoneExt();
    const engine::Ref<ViewAddBaby> self(this);
    Alert("saved", [self](PopupAlert::ResultCode, const HParams&) {
        if (ViewAddBaby* v = self.Get()) {
            // The callback runs before the pop, while the screen and its Params still exist.
            v->ProcCallback(HParams().SetBool("UPDATED", true));
            v->OnBtnBack();
        }
    });
}

void ViewAddBaby::OnBtnDel() {
    if (m_nViewMode != kModeModify || IsButtonsLock()) return;
    Navigation* nav = Navigation::current();
    if (!nav) return;
    const engine::Ref<ViewAddBaby> self(this);
    nav->PushPopupAlert(
        Language::GetString("impossible_restore"),
        [self](PopupAlert::ResultCode a_code, const HParams&) {
            ViewAddBaby* v = self.Get();
            // The buttons are locked only after a yes; any other answer leaves the form usable.
            if (!v || a_code != PopupAlert::ResultCode::OK) return;
            v->LockButtons();
            v->StartFrameTask(v->DeleteTask());
        },
        Language::GetString("really_delete"), Language::GetString("BTN_YES"), Language::GetString("BTN_NO"));
}

engine::FrameTask ViewAddBaby::DeleteTask() {
    const int64_t id = DBFever::ParseId(Member(m_babyDataCur, "_id")).value_or(0);
    const std::shared_ptr<DBFever> diary = AppData::current().dbFever;
    if (!diary || !co_await diary->DeleteBabyItemAsync(id)) {
        engine::Log::Error("ViewAddBaby: the child could not be deleted");
        UnlockButtons();
        Alert("COMMON_ERROR_ALERT_ERROR");
        co_return;
    }
    // Only after the delete has succeeded: a child that stays in the diary must keep its
    // reminders.
    CancelReminders(id);
    co_await engine::NextFrame{};
    co_await engine::NextFrame{};
    // From here the lock stays on; the alert's callback tells the opener and closes the screen,
    // with the list already read again after the delete.
    co_await AppData::current().DataCache.UpdateBabyListCacheAsync();
    const engine::Ref<ViewAddBaby> self(this);
    Alert("removed", [self](PopupAlert::ResultCode, const HParams&) {
        if (ViewAddBaby* v = self.Get()) {
            v->ProcCallback(HParams().SetBool("UPDATED", true));
            v->OnBtnBack();
        }
    });
}

void ViewAddBaby::CancelReminders(int64_t a_nBabyID) {
    // A deleted child keeps no reminder: every kind, its start-popup questions and the hospital reminder.
    AlarmManager::CancelAllAlarms(a_nBabyID);
    // This alarm has a number of its own, the child's id plus the offset, so child 12 has 12 +
    // kHospitalOffset.
    AlarmManager::CancelAlarm(static_cast<int>(a_nBabyID + AlarmManager::kHospitalOffset));
}

void ViewAddBaby::ProcCallback(HParams a_params) {
    if (const auto* cb = Params.TryGet<HRunnable::FuncT<HParams>>("Callback"); cb && *cb)
        (*cb)(std::move(a_params));
}

void ViewAddBaby::OnBtnBack() {
    // The back key, the back button and an alert's callback can each get here; the flag lets the
    // first one pop the view and turns the rest away.
    if (m_bClosed) return;
    m_bClosed = true;
    Navigation* nav = Navigation::current();
    if (!nav) return;
    nav->EnableFlexibleFrameRate();
    if (HView* view = ViewComponent.Get()) nav->PopView(view, true);
}

bool ViewAddBaby::OnBtnEscape() {
    OnBtnBack();
    return false;
}

// --- Widgets ---------------------------------------------------------------------------------------------

engine::NativeKeyboardField* ViewAddBaby::NameField() {
    HDicMark* mark = DicMarks["InputFieldName"];
    return mark ? mark->object().GetComponent<engine::NativeKeyboardField>() : nullptr;
}

ToggleButtonSelector* ViewAddBaby::Gender() {
    HDicMark* mark = DicMarks["ToggleButtonSelectorGender"];
    return mark ? mark->object().GetComponent<ToggleButtonSelector>() : nullptr;
}

ToggleButton* ViewAddBaby::Convulsion() { return ToggleButtons["ToggleButtonConvulsion"]; }

HColorSelector* ViewAddBaby::ColorOf(const char* a_szText) {
    engine::Text* text = Texts[a_szText];
    return text ? text->object().GetComponent<HColorSelector>() : nullptr;
}

int ViewAddBaby::ColorIndex(const char* a_szText) {
    HColorSelector* color = ColorOf(a_szText);
    return color ? color->SelectedIndex() : -1;
}

void ViewAddBaby::SetColor(const char* a_szText, int a_nIndex) {
    if (HColorSelector* color = ColorOf(a_szText)) color->Select(a_nIndex);
}

// A missing text reads as empty, so a template without the weight text cannot pass the check in
// OnBtnSave.
std::string ViewAddBaby::TextOf(const char* a_szText) {
    engine::Text* text = Texts[a_szText];
    return text ? text->text() : "";
}

void ViewAddBaby::SetText(const char* a_szText, const std::string& a_strValue) {
    if (engine::Text* text = Texts[a_szText]) text->SetText(a_strValue);
}

void ViewAddBaby::SetMarkActive(const char* a_szMark, bool a_bActive) {
    // The name may belong to an indexed button or to a plain marker; the button wins when both
    // exist.
    if (engine::Button* button = Buttons[a_szMark]) {
        button->object().SetActive(a_bActive);
        return;
    }
    if (HDicMark* mark = DicMarks[a_szMark]) mark->object().SetActive(a_bActive);
}

VESKO_COMPONENT(ViewAddBaby, .Base<HDicObject>()
                                 .Field("ViewComponent", &ViewAddBaby::ViewComponent)
                                 .Method("OnInit", &ViewAddBaby::OnInit)
                                 .Method("OnBtnEscape", &ViewAddBaby::OnBtnEscape)
                                 .Method("OnBtnBack", &ViewAddBaby::OnBtnBack)
                                 .Method("OnBtnSave", &ViewAddBaby::OnBtnSave));

}  // namespace vesko
