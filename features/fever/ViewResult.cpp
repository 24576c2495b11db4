/*
 * Shows one stored assessment and the actions that belong to it. OnInit takes the record from the
 * parameters, wires the buttons and calls UpdateView, which collects the child's data, recent
 * readings and doses into a ResultDecode::Input, decodes it and writes the outcome to widgets
 * found by name. On the companion template, OnInitCovid runs before that and OnUpdateViewCovid at
 * its end. Popup and database answers arrive later, so they hold a Ref and check it before
 * touching the screen. Leaving goes through Close, and an interstitial armed in OnInit is shown
 * from OnDestroy.
 */
#include "features/fever/ViewResult.h"

#include <memory>
#include <optional>
#include <random>
#include <utility>

#include "app/core/diary/DBFever.h"
#include "app/core/diary/DiagnosisQuery.h"
#include "app/core/model/AppData.h"
#include "app/core/model/AppDataFunc.h"
#include "app/core/settings/DataManager.h"
#include "app/device/native/AlarmManager.h"
#include "app/device/push/FirebaseManager.h"
#include "framework/core/data/HString.h"
#include "framework/core/data/HTime.h"
#include "framework/core/dispatch/HProcManager.h"
#include "framework/core/dispatch/HRunnable.h"
#include "framework/core/text/Language.h"
#include "framework/core/text/Locale.h"
#include "framework/ui/navigation/Navigation.h"
#include "framework/ui/widgets/HColorSelector.h"
#include "framework/ui/widgets/HDicMark.h"
#include "framework/ui/widgets/HSpriteSelector.h"
#include "platform/engine/Log.h"
#include "platform/engine/Registry.h"
#include "platform/engine/Task.h"
#include "platform/engine/ui/Button.h"
#include "platform/engine/ui/Image.h"
#include "platform/engine/ui/Text.h"

namespace vesko {

namespace {

// The hook lives in a function-local static, so it is constructed on first use and SetDraw may be
// called before other statics of the program exist. showInterstitial() works the same way.
ViewResult::Draw& draw() {
    static ViewResult::Draw s;
    return s;
}
ViewResult::ShowInterstitial& showInterstitial() {
    static ViewResult::ShowInterstitial s;
    return s;
}

double DrawUniform() {
    // A hook that is set replaces the random source entirely. Without one, a single generator is
    // seeded at the first draw and kept for later ones.
    if (const ViewResult::Draw& d = draw()) return d();
    static std::mt19937 engine{std::random_device{}()};
    return std::uniform_real_distribution<double>(0.0, 1.0)(engine);
}

constexpr const char* kCompanionTemplate = "ViewResult_QV";
constexpr double kTutorialDelay = 0.1;

std::string Text(std::string_view a_key) { return Language::GetString(a_key); }

// Counts full periods of 86,400,000 ms, so 36 hours give 1. A missing child or an unreadable
// birthday gives 0, the same value as a child born today.
int DaysSinceBirthday(const HKeyValueDataNode::Ptr& a_child) {
    if (!a_child) return 0;
    const std::optional<DateTime> born =
        HString::TryParseDateTime(DiagnosisQuery::Member(*a_child, "birthday"));
    if (!born) return 0;
    return static_cast<int>((HTime::Now().ToLocalMilliseconds() - born->ToLocalMilliseconds()) / 86400000);
}

}  // namespace

void ViewResult::SetDraw(Draw a_draw) { draw() = std::move(a_draw); }
void ViewResult::SetShowInterstitial(ShowInterstitial a_show) { showInterstitial() = std::move(a_show); }

// The mode is read from the object's name, so renaming the object at run time would switch the
// companion steps off.
bool ViewResult::isCompanion() const { return object().name() == kCompanionTemplate; }

void ViewResult::OnInit() {
    TakeBag();
    InitDicObject();
    FirebaseManager::LogEvent("P_TemperaturePopup");
    const engine::Ref<ViewResult> self(this);
    const auto bind = [&](const char* a_szName, void (ViewResult::*a_fn)()) {
        // A button the template lacks is passed over, which lets both templates share this list.
        // The listener holds a Ref rather than the bare pointer because a click may outlive the
        // screen.
        if (engine::Button* button = Buttons[a_szName])
            button->onClick().AddListener([self, a_fn] {
                if (ViewResult* v = self.Get()) (v->*a_fn)();
            });
    };
    bind("BtnReducer", &ViewResult::OnBtnReducer);
    bind("BtnMassage", &ViewResult::OnBtnMassage);
    bind("BtnWater", &ViewResult::OnBtnWater);
    bind("BtnOK", &ViewResult::OnBtnOK);
    bind("BtnDelete", &ViewResult::OnBtnDelete);
    bind("BtnFeverInfo", &ViewResult::OnBtnFeverInfo);
    // Hidden unless the screen was opened from the timeline. OnInitCovid reads this active state
    // to learn where the screen came from, so it has to be settled before that call.
    SetActive("BtnDelete", false);

    // Without a "DataItem" the member stays null, and UpdateView then closes the screen.
    if (const HKeyValueDataNode::Ptr* item = Params.TryGet<HKeyValueDataNode::Ptr>("DataItem"))
        m_dataCur = *item;
    if (Params.GetString("From").value_or("") == "Timeline") {
        SetActive("BtnDelete", true);
    } else {
        const HKeyValueDataNode* rate = AppData::current().appValue.FindChild("AFTER_GUIDE_FAD_RATE");
        // A missing rate counts as 0, and no draw lies below that, so nothing is armed. With a
        // rate of 0.25, a draw of 0.1 arms the interstitial and a draw of 0.25 does not.
        const double threshold = rate ? HString::ToAtof(rate->Value()) : 0;
        m_bShowFad = DrawUniform() < threshold;
    }
    SetActive("BtnFeverInfo", Locale::current() != "kr");
    if (isCompanion()) OnInitCovid();
    UpdateView();
    // UpdateView may have closed the screen already; the tutorial must not then be queued over
    // whatever lies below it.
    if (m_bClosed) return;

    // The tutorial waits for the delay and then one more frame. The Ref is checked at both stages,
    // as the screen can go away in either wait.
    HProcManager::RunOnMainThread(
        [self] {
            if (!self.Get() || DataManager::GetInt("TUTORIAL_05_SKIP", -1) == 1) return;
            HProcManager::RunNextFrameOnMainThread([self] {
                if (!self.Get()) return;
                if (Navigation* nav = Navigation::current())
                    nav->PushPopup("PopupTutorial", HParams::Create().SetInt("Index", 5));
            });
        },
        kTutorialDelay);
}

void ViewResult::OnDestroy() {
    if (m_bShowFad) {
        // Cleared before the hook runs, so a repeated call cannot show the interstitial twice.
        m_bShowFad = false;
        if (const ShowInterstitial& show = showInterstitial()) show();
    }
    PublishedScript::OnDestroy();
}

// Both early exits go through Close, so a caller that carries on afterwards has to look at
// m_bClosed, as OnInit does.
void ViewResult::UpdateView() {
    AppData& model = AppData::current();
    AppDataCache& cache = model.DataCache;
    if (!m_dataCur) {
        Close();
        return;
    }
    const HKeyValueDataNode::Ptr child = cache.SelBabyData();
    const std::string id = DiagnosisQuery::Member(*m_dataCur, "_id");
    const std::optional<DateTime> t = HString::TryParseDateTime(DiagnosisQuery::Member(*m_dataCur, "date"));
    // A record whose date cannot be read is treated as taken now, which moves the reading and dose
    // windows below to the present.
    const DateTime at = t.value_or(HTime::Now());

    ResultDecode::Input in;
    in.code = DiagnosisQuery::Member(*m_dataCur, "data_1");
    // Only a stored 1 gives position 1; other values and an unreadable text fall back to 0.
    in.pos = HString::ToAtoi(DiagnosisQuery::Member(*m_dataCur, "data_2"), 0) == 1 ? 1 : 0;
    in.unit = model.option.UnitTemp();
    in.unitName = model.option.UnitTempStr();
    in.ageYears = cache.SelBabyAge();
    in.ageDays = DaysSinceBirthday(child);
    in.weight = child ? HString::ToAtof(DiagnosisQuery::Member(*child, "weight")) : 0;
    in.text = Text;
    in.doseText = [&model](float a_fMl) { return model.option.CreateDoseStringFromCC(a_fMl, true); };
    // A result code that cannot be decoded closes the screen before anything else is read.
    if (ResultDecode::Split(in.code, '_').size() < 9) {
        Close();
        return;
    }
    // The window ends at the record's own date, so an old entry is judged by the readings around
    // it. The record id in the cache key keeps the windows of different records apart.
    in.readings2h = cache.GetFeverListCache(id + "_2H", DiagnosisQuery::Between(at.AddHours(-2), at),
                                            "order by date desc", true);
    in.dose4h = cache.GetReducerListCache(id + "_4H",
                                          "data_1='0' and " + DiagnosisQuery::Between(at.AddHours(-4), at),
                                          "order by date desc", true)[0];
    const DateTime now = HTime::Now();
    // This window ends now, unlike dose4h, which ends at the record. For an entry of 08:00 opened
    // at 15:00, dose4h looks at 04:00 to 08:00 and this at 11:00 to 15:00.
    in.doseInLast4h =
        cache
            .GetReducerListCache("TMP", "data_1='0' and " + DiagnosisQuery::Between(now.AddHours(-4), now),
                                 "order by date desc", true)
            .Count() > 0;
    m_decoded = ResultDecode::Decode(in);

    SetText("TextPos", m_decoded.posText);
    SetText("TextTemp", m_decoded.tempLine);
    SetText("TextResult", Text(m_decoded.level.key));
    SelectIndex("ImgIcon", m_decoded.level.icon);
    SelectIndex("TextResult", m_decoded.level.colour);
    // The label is put back to "open" together with hiding the text below, so that the two agree
    // after a refresh.
    SetText("BtnReducer", Text("reducer_info_open"));
    SetText("TextReducerInfo", m_decoded.reducerInfo);
    SetActive("TextReducerInfo", false);
    SetText("TextMassageInfo", m_decoded.massageInfo);
    SetActive("TextMassageInfo", false);
    SetActive("BtnWater", m_decoded.showWater);
    static constexpr const char* kMessages[] = {"TextMessage01", "TextMessage02", "TextMessage03",
                                                "TextMessage04"};
    static constexpr const char* kAreas[] = {"Info01", "Info02", "Info03", "Info04"};
    // An empty message hides its whole area, not just the text, so no blank block is left between
    // the others.
    for (size_t i = 0; i < 4; ++i) {
        SetText(kMessages[i], m_decoded.messages[i]);
        SetActive(kAreas[i], !m_decoded.messages[i].empty());
    }
    // Has to come last, because the companion step overrides the icon and the "Info04" area set
    // above.
    if (isCompanion()) OnUpdateViewCovid();
}

void ViewResult::OnBtnReducer() {
    engine::Text* info = Texts["TextReducerInfo"];
    if (!info) return;
    // The text's own active state is the only memory of whether it is open. The label names what
    // the next tap will do, so it reads "close" while the text is shown.
    const bool show = !info->object().activeSelf();
    info->object().SetActive(show);
    SetText("BtnReducer", Text(show ? "reducer_info_close" : "reducer_info_open"));
}

void ViewResult::OnBtnMassage() {
    engine::Text* info = Texts["TextMassageInfo"];
    if (!info) return;
    const bool show = !info->object().activeSelf();
    info->object().SetActive(show);
    SetText("BtnMassage", Text(show ? "tepid_water_close" : "tepid_water_open"));
}

void ViewResult::OnBtnWater() {
    Navigation* nav = Navigation::current();
    if (!nav) return;
    PopupSimplePicker::Items items;
    // The item index starts at 0 but the text keys at 1: index 2 shows "appetite_lv_3". The index
    // is what goes on to AskMeal.
    for (int i = 0; i < 5; ++i) items.emplace_back(i, Text("appetite_lv_" + std::to_string(i + 1)));
    const engine::Ref<ViewResult> self(this);
    nav->PushPopupSimplePicker(
        [self](PopupSimplePicker::ResultCode a_code, std::optional<PopupSimplePicker::PopupPickerItem> a_item,
               const HParams&) {
            ViewResult* v = self.Get();
            // Cancelling, or an answer without an item, ends the water advice here and the meal
            // question is not asked.
            if (!v || a_code != PopupSimplePicker::ResultCode::OK || !a_item) return;
            v->AskMeal(a_item->Index);
        },
        std::move(items), Text("how_appetite"));
}

// Second of two questions. The appetite is captured by value and travels with the callback, so
// nothing is kept on the screen between the popups. Once the meal is chosen, readings, weight and
// position are read afresh and passed to ResultDecode::WaterAdvice, whose text is shown as an
// alert.
void ViewResult::AskMeal(int a_nAppetite) {
    Navigation* nav = Navigation::current();
    if (!nav) return;
    PopupSimplePicker::Items items{
        {0, Text("only_breast_feeding")}, {1, Text("mixed_baby_food")}, {2, Text("normal_food")}};
    const engine::Ref<ViewResult> self(this);
    nav->PushPopupSimplePicker(
        [self, a_nAppetite](PopupSimplePicker::ResultCode a_code,
                            std::optional<PopupSimplePicker::PopupPickerItem> a_item, const HParams&) {
            ViewResult* v = self.Get();
            if (!v || a_code != PopupSimplePicker::ResultCode::OK || !a_item || !v->m_dataCur) return;
            AppData& model = AppData::current();
            HKeyValueData readings =
                model.DataCache.GetFeverListCache("TMP_12H", 12, "order by date desc", true);
            const float mean = AppDataFunc::GetAvgFever(readings, 0);
            const HKeyValueDataNode::Ptr child = model.DataCache.SelBabyData();
            // Without a selected child the weight passed on is 0.
            const float weight = child ? HString::ToAtof(DiagnosisQuery::Member(*child, "weight")) : 0;
            const int pos = HString::ToAtoi(DiagnosisQuery::Member(*v->m_dataCur, "data_2"), 0) == 1 ? 1 : 0;
            const std::string advice = ResultDecode::WaterAdvice(
                weight, mean, pos, a_nAppetite, a_item->Index, Text,
                [&model](float a_fMl) { return model.option.CreateDoseStringFromCC(a_fMl, true); });
            if (Navigation* n = Navigation::current()) n->PushPopupAlert(advice, {}, "", "OK");
        },
        std::move(items), Text("how_meal"));
}

void ViewResult::OnBtnOK() { Close(); }

void ViewResult::OnBtnDelete() {
    Navigation* nav = Navigation::current();
    // Blocks a second confirmation while a delete is running. The flag is tested again in the
    // answer below, since two alerts could have been opened before either was confirmed.
    if (!nav || !m_dataCur || m_bDeleting) return;
    const engine::Ref<ViewResult> self(this);
    nav->PushPopupAlert(
        Text("really_delete"),
        [self](PopupAlert::ResultCode a_code, const HParams&) {
            ViewResult* v = self.Get();
            if (!v || a_code != PopupAlert::ResultCode::OK || v->m_bDeleting) return;
            v->m_bDeleting = true;
            // The delete finishes later, possibly after the screen has gone, so the completion
            // looks the view up again through the Ref instead of using v.
            engine::Spawn<bool>(
                AppData::current().dbFever->DeleteMDDataItemAsync(v->m_dataCur), [self](bool a_bOk) {
                    ViewResult* view = self.Get();
                    if (!view) return;
                    // Reset for both outcomes, so after a failed delete the screen stays open and
                    // the button can be used again.
                    view->m_bDeleting = false;
                    if (!a_bOk) {
                        engine::Log::Warning("ViewResult: delete failed");
                        return;
                    }
                    // The opener is told before Close, while the view and the Params holding the
                    // callback are still in place.
                    if (const auto* cb = view->Params.TryGet<HRunnable::FuncT<HParams>>("Callback");
                        cb && *cb)
                        (*cb)(HParams::Create().Set("UPDATED", true));
                    view->Close();
                });
        },
        Text("warning"), Text("BTN_YES"), Text("BTN_NO"));
}

void ViewResult::OnBtnFeverInfo() {
    if (Navigation* nav = Navigation::current()) nav->PushPopup("PopupFeverInfo", HParams::Create(), true);
}

void ViewResult::Close() {
    // Several paths lead here, among them OK, a finished delete and an undecodable record. The
    // flag lets only the first one pop the view.
    if (m_bClosed) return;
    m_bClosed = true;
    if (Navigation* nav = Navigation::current()) nav->PopView(ViewComponent.Get());
}

// Looks among marks, then buttons, then texts, and changes just the first match. An unknown name
// does nothing, so callers may name widgets that exist in only one template.
void ViewResult::SetActive(const char* a_szName, bool a_bActive) {
    if (HDicMark* mark = DicMarks[a_szName])
        mark->object().SetActive(a_bActive);
    else if (engine::Button* button = Buttons[a_szName])
        button->object().SetActive(a_bActive);
    else if (engine::Text* text = Texts[a_szName])
        text->object().SetActive(a_bActive);
}

// A text of that name wins over a button of the same name. That is how "BtnReducer" can be passed
// here to change a button's label.
void ViewResult::SetText(const char* a_szName, const std::string& a_strText) {
    if (engine::Text* text = Texts[a_szName]) {
        text->SetText(a_strText);
        return;
    }
    // A button's label is the text below it.
    if (engine::Button* button = Buttons[a_szName])
        if (engine::Text* label = button->object().GetComponentInChildren<engine::Text>())
            label->SetText(a_strText);
}

void ViewResult::SelectIndex(const char* a_szName, int a_nIndex) {
    engine::Object* target = nullptr;
    if (HDicMark* mark = DicMarks[a_szName])
        target = &mark->object();
    else if (engine::Text* text = Texts[a_szName])
        target = &text->object();
    else if (engine::Image* image = Images[a_szName])
        target = &image->object();
    // Both selectors on the object receive the same index, so the one call serves sprites for
    // "ImgIcon" and colours for "TextResult". An object with neither is left as it is.
    if (!target) return;
    if (auto* sprites = target->GetComponent<HSpriteSelector>()) sprites->Select(a_nIndex);
    if (auto* colours = target->GetComponent<HColorSelector>()) colours->Select(a_nIndex);
}

VESKO_COMPONENT(ViewResult, .Base<HDicObject>()
                                .Field("ViewComponent", &ViewResult::ViewComponent)
                                .Method("OnInit", &ViewResult::OnInit)
                                .Method("OnBtnEscape", &ViewResult::OnBtnEscape)
                                .Method("OnBtnOK", &ViewResult::OnBtnOK)
                                .Method("OnBtnDelete", &ViewResult::OnBtnDelete)
                                .Method("OnBtnWater", &ViewResult::OnBtnWater)
                                .Method("OnBtnFeverInfo", &ViewResult::OnBtnFeverInfo)
                                .Method("OnBtnReducer", &ViewResult::OnBtnReducer)
                                .Method("OnBtnMassage", &ViewResult::OnBtnMassage));

}  // namespace vesko
