// The companion-mode questionnaire of the temperature screen: its three pages, the questions, dates,
// countries and symptom buttons, and the page checks of Next.

#include <algorithm>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "app/core/diary/DBFever.h"
#include "app/core/diary/DiagnosisQuery.h"
#include "app/core/model/AppData.h"
#include "features/fever/CovidQuestionnaire.h"
#include "features/fever/ViewInputTemp.h"
#include "framework/core/data/HString.h"
#include "framework/core/data/HTime.h"
#include "framework/core/text/Language.h"
#include "framework/ui/navigation/Navigation.h"
#include "framework/ui/pickers/PopupDatePicker.h"
#include "framework/ui/popups/PopupAlert.h"
#include "framework/ui/popups/PopupInputText.h"
#include "framework/ui/screens/HView.h"
#include "framework/ui/widgets/HColorSelector.h"
#include "framework/ui/widgets/HDicMark.h"
#include "framework/ui/widgets/HSelector.h"
#include "framework/ui/widgets/HSpriteSelector.h"
#include "framework/ui/widgets/ToggleButton.h"
#include "framework/ui/widgets/ToggleButtonSelector.h"
#include "platform/engine/Log.h"
#include "platform/engine/Object.h"
#include "platform/engine/ui/Button.h"
#include "platform/engine/ui/RectTransform.h"
#include "platform/engine/ui/ScrollRect.h"
#include "platform/engine/ui/Text.h"

namespace vesko {

namespace {

using Q = CovidQuestionnaire;
// Last index of kPages, so the two must change together: three pages give the indexes 0, 1 and 2.
constexpr int kLastPage = 2;
constexpr const char* kPages[] = {"Page0", "Page1", "Page2"};

DateTime Today() {
    const DateTime now = HTime::Now();
    return DateTime(now.Year(), now.Month(), now.Day());
}

// A null row reads as an empty text, so callers can pass a record that may not exist without
// checking it first. The static string gives that case something to refer to after the return.
const std::string& Field(const HKeyValueDataNode::Ptr& a_row, const char* a_szKey) {
    static const std::string empty;
    return a_row ? DiagnosisQuery::Member(*a_row, a_szKey) : empty;
}

void Alert(const std::string& a_strKey) {
    if (Navigation* nav = Navigation::current())
        nav->PushPopupAlert(Language::GetString(a_strKey), {}, "", Language::GetString("BTN_OK"));
}

// The separator goes in only once there is text before it: "A" and "B" with ", " give "A, B", and
// an empty list gives an empty text.
std::string Joined(const std::vector<std::string>& a_parts, const char* a_szSep) {
    std::string text;
    for (const std::string& part : a_parts) text += (text.empty() ? "" : a_szSep) + part;
    return text;
}

// The search goes on behind the text just put in, so a replacement that itself contains a_strFrom
// is not replaced again. a_strFrom must not be empty, because an empty text is found at every
// position and the loop would not end.
std::string Replaced(std::string a_strText, const std::string& a_strFrom, const std::string& a_strTo) {
    for (size_t at = a_strText.find(a_strFrom); at != std::string::npos;
         at = a_strText.find(a_strFrom, at + a_strTo.size()))
        a_strText.replace(at, a_strFrom.size(), a_strTo);
    return a_strText;
}

std::string SymptomID(const ToggleButton& a_button) { return a_button.Extra.GetString("ID").value_or(""); }

}  // namespace

ToggleButtonSelector* ViewInputTemp::Question(const std::string& a_strName) {
    engine::Object* o = Marked(a_strName);
    return o ? o->GetComponent<ToggleButtonSelector>() : nullptr;
}

// A template without the question also gives -1, so the checks for a negative answer treat a
// missing question like an open one.
int ViewInputTemp::CovidAnswer(const std::string& a_strQuestion) {
    ToggleButtonSelector* selector = Question(a_strQuestion);
    return selector ? selector->SelectedIndex() : -1;
}

void ViewInputTemp::PresetAnswer(const std::string& a_strQuestion, int a_nAnswer) {
    if (ToggleButtonSelector* selector = Question(a_strQuestion)) selector->Select(a_nAnswer, true);
}

// The colour state of a text doubles as its "filled in" mark: the page checks read 1 as set and 0
// or less as still open. A text that is missing or has no HColorSelector reads as -1 and so counts
// as open.
HColorSelector* ViewInputTemp::ColorOf(const std::string& a_strText) {
    engine::Text* text = Texts[a_strText];
    return text ? text->object().GetComponent<HColorSelector>() : nullptr;
}

int ViewInputTemp::ColorState(const std::string& a_strText) {
    HColorSelector* color = ColorOf(a_strText);
    return color ? color->SelectedIndex() : -1;
}

void ViewInputTemp::SetColorState(const std::string& a_strText, int a_nState) {
    if (HColorSelector* color = ColorOf(a_strText)) color->Select(a_nState);
}

int ViewInputTemp::CovidPage() const {
    const HSelector* pages = m_selPageCovid.Get();
    return pages ? pages->SelectorIndex : 0;
}

// Answer index 1 shows the named objects and every other index hides them. The objects are hidden
// right here too, so this has to run before PresetAnswer for the same question; called afterwards,
// it would hide the details of an answer already preset.
void ViewInputTemp::ShowWhenAnswered(const std::string& a_strQuestion, std::vector<std::string> a_objects) {
    ToggleButtonSelector* selector = Question(a_strQuestion);
    if (!selector) return;
    for (const std::string& name : a_objects) SetActive(name, false);
    const engine::Ref<ViewInputTemp> self(this);
    selector->OnSelectorChanged.AddListener(
        [self, a_objects](int a_nIndex, const std::vector<engine::Ref<ToggleButton>>&) {
            ViewInputTemp* v = self.Get();
            if (!v) return;
            for (const std::string& name : a_objects) v->SetActive(name, a_nIndex == 1);
            v->OnUpdateViewCovid();
        });
}

void ViewInputTemp::OnInitCovid() {
    AppData& model = AppData::current();
    const int64_t child = model.DataCache.SelBabyID();
    InitScrollRects();
    if (engine::Object* box = Marked("LayoutBox")) {
        m_selPageCovid.Reset(box->GetComponent<HSelector>());
        // Every page wakes once, so that its questions read unanswered before they are first shown.
        for (const char* page : kPages) SetActive(page, true);
    }
    for (const char* question : {"BtnSelL22"})
        if (ToggleButtonSelector* selector = Question(question)) {
            const engine::Ref<ViewInputTemp> self(this);
            selector->OnSelectorChanged.AddListener(
                [self](int, const std::vector<engine::Ref<ToggleButton>>&) {
                    if (ViewInputTemp* v = self.Get()) v->OnUpdateViewCovid();
                });
        }

    // Today is only the default; the test day of the record held replaces it below when it can be
    // read.
    m_dateCovid = Today();
    ShowWhenAnswered("BtnSelL101", {"L102", "L103"});
    // A new entry starts from the child's newest test record, while an edited one keeps whatever
    // test record is already held, even none.
    if (!m_dataCur)
        m_dataCurCovid101 =
            model.dbFever->GetCovidRecordDataItems(child, {}, "order by date desc limit 0, 1")[0];
    // The second answer and the test day are looked at only when the first answer reads. Otherwise
    // the questions stay open and the test day stays today.
    if (m_dataCurCovid101 && Q::ReadAnswer(Field(m_dataCurCovid101, "data_1")) >= 0) {
        PresetAnswer("BtnSelL101", Q::ReadAnswer(Field(m_dataCurCovid101, "data_1")));
        const int second = Q::ReadAnswer(Field(m_dataCurCovid101, "data_2"));
        if (second >= 0) {
            // Only an edited entry takes the confirmation over from its record. A new entry that
            // merely starts from a confirmed record shows the same answer but leaves the flag as
            // it is.
            if (m_dataCur && second == Q::kConfirmedAnswer) m_bIsFullRec = true;
            // The remainder turns the stored confirmed code back into a button index: 10 becomes
            // 0, while 0 and 1 stay as they are.
            PresetAnswer("BtnSelL102", second % Q::kConfirmedAnswer);
            if (const std::optional<DateTime> tested = Q::ReadDay(Field(m_dataCurCovid101, "data_3")))
                m_dateCovid = *tested;
        }
    }
    if (engine::Text* t = Texts["TextDateCovid"]) t->SetText(Q::DayText(m_dateCovid));
    SetColorState("TextDateCovid", 1);

    for (const char* button : {"BtnDone", "BtnDoneP3"}) {
        engine::Button* done = Buttons[button];
        if (!done) continue;
        // Earlier listeners have to go, or one press would run them as well as the page checks.
        // Both buttons now lead to OnBtnNextPage, and OnBtnDone is reached only after ConfirmSave
        // has been answered with yes.
        done->onClick().RemoveAllListeners();
        const engine::Ref<ViewInputTemp> self(this);
        done->onClick().AddListener([self] {
            if (ViewInputTemp* v = self.Get()) v->OnBtnNextPage();
        });
    }
    Wire("BtnDateCovid", &ViewInputTemp::OnBtnDateCovid);
    Wire("BtnDateL12", &ViewInputTemp::OnBtnDateL12);
    Wire("BtnDateL15", &ViewInputTemp::OnBtnDateL15);
    Wire("BtnSelectL14", &ViewInputTemp::OnBtnCountry);

    m_dateCovidL12 = Today();
    m_dateCovidL15 = Today();
    // The follow-up objects are registered before the daily record is read, so that the presets
    // below find them hidden and the listeners in place.
    ShowWhenAnswered("BtnSelL11", {"L12"});
    ShowWhenAnswered("BtnSelL13", {"L14", "L15"});
    SetActive("BottomButton", true);

    Q::SymptomCache(model);
    SetActive("LayoutSymptom00", false);
    SetActive("TextSymptomTitle01", false);
    if (engine::Text* t = Texts["TextSymptomTitle02"]) t->SetText(Language::GetString("covid_q21"));

    // A new entry takes over the newest daily record only if it is at most kDailyRecordDays old,
    // the limit itself included. Without one, the daily questions start open and no symptom is
    // carried over.
    if (!m_dataCur) {
        const DBFever::Where recent(
            "date>=?",
            {DBFever::StoredText(HString::ToDateTimeToA(HTime::Now().AddDays(-Q::kDailyRecordDays)))});
        m_dataCurCovid =
            model.dbFever->GetCovidSymptomDataItems(child, recent, "order by date desc limit 0, 1")[0];
    }
    std::vector<Q::Symptom> recorded;
    std::vector<std::string> countries;
    if (m_dataCurCovid) {
        const int l11 = Q::ReadAnswer(Field(m_dataCurCovid, "data_1"));
        PresetAnswer("BtnSelL11", l11);
        // The day belongs to answer 1 alone; with another answer, or a day that does not read,
        // today stays as the default. The day and countries of BtnSelL13 follow the same rule.
        if (l11 == 1)
            if (const std::optional<DateTime> day = Q::ReadDay(Field(m_dataCurCovid, "data_2")))
                m_dateCovidL12 = *day;
        const int l13 = Q::ReadAnswer(Field(m_dataCurCovid, "data_3"));
        PresetAnswer("BtnSelL13", l13);
        if (l13 == 1) {
            if (const std::optional<DateTime> day = Q::ReadDay(Field(m_dataCurCovid, "data_5")))
                m_dateCovidL15 = *day;
            countries = Q::ParseCountries(Field(m_dataCurCovid, "data_4"));
        }
        const std::string& symptoms = Field(m_dataCurCovid, "data_6");
        // Recorded symptoms get a block of their own, LayoutSymptom00, with its own title, and the
        // title of the remaining symptoms changes to match. Without any, that block stays hidden
        // as set above.
        if (!symptoms.empty()) {
            if (engine::Text* t = Texts["TextSymptomTitle01"]) t->SetText(Language::GetString("covid_q23"));
            if (engine::Text* t = Texts["TextSymptomTitle02"]) t->SetText(Language::GetString("covid_q24"));
            SetActive("LayoutSymptom00", true);
            SetActive("TextSymptomTitle01", true);
            recorded = Q::ParseSymptoms(symptoms);
        }
        PresetAnswer("BtnSelL22", Q::ReadAnswer(Field(m_dataCurCovid, "data_7")));
    }
    // The buttons and countries are built from the record just read, and the page is selected
    // last, because its refresh reads both lists. Refreshes set off earlier by a listener would
    // see them empty.
    BuildSymptomButtons(recorded);
    BuildCountryItems(countries);
    WriteCovidDates();
    // Both days already show a default or recorded value, so they are marked as filled in. Without
    // the mark, the check of page 1 would reject an answer 1 until the parent had picked a day by
    // hand.
    SetColorState("TextL12", 1);
    SetColorState("TextL15", 1);
    SelectCovidPage(0);
}

// Makes one button per cached symptom by copying the first object of the view, which serves as the
// pattern. The buttons are kept in cache order, and ConfirmSave lists the chosen symptoms in that
// same order.
void ViewInputTemp::BuildSymptomButtons(const std::vector<CovidQuestionnaire::Symptom>& a_recorded) {
    HView* view = ViewComponent.Get();
    const engine::Object* source = view && !view->Objects.empty() ? view->Objects.front().Get() : nullptr;
    HKeyValueData& cache = Q::SymptomCache(AppData::current());
    const std::string suffix = Q::LanguageSuffix();
    if (!source) {
        if (cache.Count() > 0) engine::Log::Warning("ViewInputTemp: the template has no symptom button");
        return;
    }
    for (int i = 0; i < cache.Count(); ++i) {
        const HKeyValueDataNode::Ptr row = cache[i];
        if (!row) continue;
        const std::string id = Field(row, "ID");
        const auto last = std::find_if(a_recorded.begin(), a_recorded.end(),
                                       [&id](const Q::Symptom& a_s) { return a_s.id == id; });
        const bool wasOn = last != a_recorded.end();
        // A recorded symptom moves to the carried-over block whatever its group is; the others go
        // by their group. A row with GROUP "2" lands in LayoutSymptom02, but in LayoutSymptom00
        // when it was recorded.
        const std::string container = wasOn ? "LayoutSymptom00" : "LayoutSymptom0" + Field(row, "GROUP");
        // A group the page does not have goes with the last one rather than be lost.
        engine::Object* parent = Marked(container);
        if (!parent) parent = Marked("LayoutSymptom03");
        if (!parent) continue;
        engine::Object* copy = engine::Object::Instantiate(*source, parent);
        copy->SetActive(true);
        copy->SetLocalScale({1, 1, 1});
        ToggleButton* button = copy->GetComponent<ToggleButton>();
        if (!button) continue;
        // The button must not switch itself on a press: OnBtnSymptom may first ask for a number or
        // a level, and a cancelled popup has to leave the symptom off.
        button->AutoToggle = false;
        const int level = wasOn ? last->degree : 0;
        button->Extra.SetString("ID", id).SetInt("DEGREE", level);
        // The box answer of a carried-over symptom stays with it, so that the next save stores it again.
        if (wasOn && !last->extra.empty()) button->Extra.SetString("EXTRA", last->extra);
        const std::string name = Q::Localised(*row, "NAME", suffix);
        button->SetText(wasOn && Q::ShowsDegree(*row) ? name + "(" + std::to_string(level) + ")" : name);
        button->SetOn(wasOn);
        const engine::Ref<ViewInputTemp> self(this);
        button->OnButtonClick.AddListener([self](bool, ToggleButton* a_button) {
            if (ViewInputTemp* v = self.Get()) v->OnBtnSymptom(a_button);
        });
        m_ltSymptomToggleItems.emplace_back(button);
    }
}

// Countries are ticked by ID, not by label. Each item carries its ID in its parameters, and its
// index is its place in the sorted list.
void ViewInputTemp::BuildCountryItems(const std::vector<std::string>& a_checked) {
    m_ltPickerCountryItems.clear();
    const std::vector<Q::Country> countries = Q::SortedCountries(Q::CountryCache(AppData::current()));
    m_ltPickerCountryItems.reserve(countries.size());
    for (size_t i = 0; i < countries.size(); ++i) {
        const bool checked =
            std::find(a_checked.begin(), a_checked.end(), countries[i].id) != a_checked.end();
        m_ltPickerCountryItems.push_back(std::make_shared<PopupPicker::PopupPickerItem>(
            static_cast<int>(i), countries[i].label, checked, HParams().SetString("ID", countries[i].id)));
    }
}

void ViewInputTemp::WriteCovidDates() {
    const DateTime now = HTime::Now();
    const bool held = m_dataCurCovid != nullptr;
    if (engine::Text* t = Texts["TextL12"]) t->SetText(Q::DailyDateText(m_dateCovidL12, now, held));
    if (engine::Text* t = Texts["TextL15"]) t->SetText(Q::DailyDateText(m_dateCovidL15, now, held));
}

// The page is switched before the refresh, because OnUpdateViewCovid takes the current page from
// the selector.
void ViewInputTemp::SelectCovidPage(int a_nPage) {
    if (HSelector* pages = m_selPageCovid.Get()) pages->Select(a_nPage);
    OnUpdateViewCovid();
}

void ViewInputTemp::ScrollCovid(float a_fPosition) {
    if (engine::ScrollRect* scroll = ScrollRects["ScrollRect"])
        scroll->SetVerticalNormalizedPosition(a_fPosition);
}

// Works everything out anew from the current page, the buttons and the country items, so it can be
// called after any change and as often as needed. Code that changes a button or a tick has to call
// it afterwards.
void ViewInputTemp::OnUpdateViewCovid() {
    const int page = CovidPage();
    SetActive("BottomButton", page != kLastPage);
    SetActive("SpacingB1", page != kLastPage);
    SetActive("SpacingB2", page != kLastPage);
    if (page == kLastPage) {
        // One symptom that is on is enough to show the lower block and pick the first sprite.
        // ConfirmSave uses the same condition to decide whether BtnSelL22 must be answered.
        const bool anyOn = std::any_of(m_ltSymptomToggleItems.begin(), m_ltSymptomToggleItems.end(),
                                       [](const engine::Ref<ToggleButton>& a_b) { return a_b && a_b->On(); });
        SetActive("LayoutBottomP3", anyOn);
        if (engine::Object* upper = Marked("LayoutUpperP3"))
            if (auto* sprite = upper->GetComponent<HSpriteSelector>()) sprite->Select(anyOn ? 0 : 1);
    }
    std::vector<std::string> checked;
    for (const PopupPicker::ItemPtr& item : m_ltPickerCountryItems)
        if (item && item->Check) checked.push_back(item->Label);
    if (engine::Text* t = Texts["TextL14"])
        t->SetText(checked.empty() ? Language::GetString("txt_select") : Joined(checked, ", "));
    // This state is what the check of page 1 reads: with no country ticked it is 0, and answer 1
    // to BtnSelL13 does not get past Next.
    SetColorState("TextL14", checked.empty() ? 0 : 1);

    const std::string done = page != kLastPage ? "next" : (m_dataCur ? "edit_device_info" : "input_ok");
    for (const char* label : {"TextBtnDone", "TextBtnDoneP3"})
        if (engine::Text* t = Texts[label]) t->SetText(Language::GetString(done));
    ScrollAutoEnable();
}

void ViewInputTemp::OnBtnPrevPage() {
    const int page = CovidPage();
    if (page <= 0) return;
    ScrollCovid(1.0f);
    SelectCovidPage(page - 1);
}

// Page 0 has to pass the value and time check, page 1 its questions and perhaps the confirmation,
// and the last page leads to ConfirmSave instead of a further page. A failed check leaves the page
// as it is.
void ViewInputTemp::OnBtnNextPage() {
    const int page = CovidPage();
    if (page == 0 && !CheckValueAndTime()) return;
    if (page == 1) {
        const int l11 = CovidAnswer("BtnSelL11");
        const int l13 = CovidAnswer("BtnSelL13");
        // Both questions need an answer, and answer 1 also needs its details. With l11 = 0 and l13
        // = 1, the day of L12 does not matter, but a country and the day of L15 are required.
        if (l11 < 0 || (l11 == 1 && ColorState("TextL12") <= 0) || l13 < 0 ||
            (l13 == 1 && (ColorState("TextL14") < 1 || ColorState("TextL15") <= 0))) {
            Alert("INPUT_ALL_ITEM");
            return;
        }
        if (CovidAnswer("BtnSelL101") == 1 && CovidAnswer("BtnSelL102") == 0 && NeedsConfirmation()) {
            Navigation* nav = Navigation::current();
            if (!nav) return;
            const engine::Ref<ViewInputTemp> self(this);
            // The popup answers later, so this call ends here and the callback makes the move to
            // page 2 itself. On no, the flag stays untouched and the parent remains on page 1.
            nav->PushPopupAlert(
                Language::GetString("covid_q41"),
                [self](PopupAlert::ResultCode a_code, const HParams&) {
                    ViewInputTemp* v = self.Get();
                    if (!v || a_code != PopupAlert::ResultCode::OK) return;
                    v->m_bIsFullRec = true;
                    v->ScrollCovid(1.0f);
                    v->SelectCovidPage(2);
                },
                "", Language::GetString("yes"), Language::GetString("no"));
            return;
        }
    }
    if (page == kLastPage) {
        ConfirmSave();
        return;
    }
    ScrollCovid(1.0f);
    SelectCovidPage(page + 1);
}

// True when another record of the child has both answers stored as 1 and no record with a later
// test day has the second answer as 0 or 10. If such a record is from day 5 and one with 10 is
// from day 9, the question is not asked again.
bool ViewInputTemp::NeedsConfirmation() {
    AppData& model = AppData::current();
    const int64_t child = model.DataCache.SelBabyID();
    DBFever::Where positive("data_1='1' and data_2='1'");
    // The record held is left out by its ID, so that it does not count as another test. Field
    // copes with a missing record here, since the ID is read before the pointer is tested.
    if (const std::optional<int64_t> held = DBFever::ParseId(Field(m_dataCurCovid101, "_id"));
        m_dataCurCovid101 && held)
        positive = DBFever::Where("_id<>? and data_1='1' and data_2='1'", {*held});
    const HKeyValueDataNode::Ptr earlier =
        model.dbFever->GetCovidRecordDataItems(child, positive, "order by date desc limit 0, 1")[0];
    if (!earlier) return false;
    // Only the first ten characters of the stored test day take part in the comparison; a shorter
    // text is taken whole.
    const std::string tested = Field(earlier, "data_3").substr(0, 10);
    const DBFever::Where later("data_1='1' and (data_2='0' or data_2='10') and data_3>?",
                               {DBFever::StoredText(tested)});
    // One row is enough, since only the presence of a later record matters.
    return model.dbFever->GetCovidRecordDataItems(child, later, "order by date desc limit 0, 1").Count() == 0;
}

void ViewInputTemp::ConfirmSave() {
    std::vector<std::string> on;
    for (const engine::Ref<ToggleButton>& ref : m_ltSymptomToggleItems)
        if (ToggleButton* b = ref.Get(); b && b->On()) on.push_back(b->GetText());
    // BtnSelL22 is required only while a symptom is on. With none chosen it may stay open, and the
    // message then names none.
    if (!on.empty() && CovidAnswer("BtnSelL22") < 0) {
        Alert("INPUT_ALL_ITEM");
        ScrollCovid(0.0f);
        return;
    }
    Navigation* nav = Navigation::current();
    if (!nav) return;
    const engine::Text* unit = Texts["TextUnitTemp"];
    std::string message =
        Replaced(Language::GetString("covid_text31"), "[Temp]", TempText() + (unit ? unit->text() : ""));
    // The names are the button texts, so a degree shown on a button also appears in the message,
    // as in "name(2)".
    message = Replaced(message, "[Symptoms]", on.empty() ? Language::GetString("none") : Joined(on, ", "));
    const engine::Ref<ViewInputTemp> self(this);
    nav->PushPopupAlert(
        message,
        [self](PopupAlert::ResultCode a_code, const HParams&) {
            ViewInputTemp* v = self.Get();
            if (v && a_code == PopupAlert::ResultCode::OK) v->OnBtnDone();
        },
        "", Language::GetString("BTN_YES"), Language::GetString("BTN_NO"));
}

void ViewInputTemp::OnBtnDateCovid() { PickCovidDate(&m_dateCovid, "TextDateCovid", false); }
void ViewInputTemp::OnBtnDateL12() { PickCovidDate(&m_dateCovidL12, "TextL12", true); }
void ViewInputTemp::OnBtnDateL15() { PickCovidDate(&m_dateCovidL15, "TextL15", true); }

// a_date has to point to a member of this screen: the callback writes through it after the popup
// closes, and only once the Ref has shown that the screen still exists.
void ViewInputTemp::PickCovidDate(DateTime* a_date, const char* a_szText, bool a_bDaily) {
    Navigation* nav = Navigation::current();
    if (!nav) return;
    const engine::Ref<ViewInputTemp> self(this);
    const std::string text = a_szText;
    nav->PushPopupDatePicker(
        *a_date,
        [self, a_date, text, a_bDaily](PopupDatePicker::ResultCode a_code, DateTime a_picked) {
            ViewInputTemp* v = self.Get();
            if (!v || a_code != PopupDatePicker::ResultCode::OK) return;
            // A day in the future is refused before anything is written, so the former day, its
            // text and its mark all stay.
            if (a_picked > HTime::Now()) {
                Alert("over_time");
                return;
            }
            *a_date = a_picked;
            // The two daily dates are written together by WriteCovidDates in their own format,
            // while the test day has a single text.
            if (a_bDaily)
                v->WriteCovidDates();
            else if (engine::Text* t = v->Texts[text])
                t->SetText(Q::DayText(a_picked));
            v->SetColorState(text, 1);
            if (Navigation* n = Navigation::current()) n->EnableFlexibleFrameRate();
        },
        PopupDatePicker::PickerType::DATE, Language::GetString("BTN_OK"),
        Language::GetString("BTN_CANCEL_BLANK"), "", false);
}

void ViewInputTemp::OnBtnCountry() {
    Navigation* nav = Navigation::current();
    if (!nav) return;
    float height = 0;
    if (engine::Object* row = Marked("L14"))
        if (auto* rect = row->GetComponent<engine::RectTransform>()) height = rect->sizeDelta().y;
    const engine::Ref<ViewInputTemp> self(this);
    // The callback ignores the list it is given and refreshes from m_ltPickerCountryItems. That
    // relies on the picker setting the ticks on these same shared items, so they must not be
    // swapped for copies.
    nav->PushPopupPicker(
        [self](PopupPicker::ResultCode a_code, const PopupPicker::ItemList&, const HParams&) {
            ViewInputTemp* v = self.Get();
            if (v && a_code == PopupPicker::ResultCode::OK) v->OnUpdateViewCovid();
        },
        m_ltPickerCountryItems, Q::kMaxCountries, Language::GetString("txt_select"), true, 1, height);
}

HKeyValueDataNode::Ptr ViewInputTemp::SymptomRow(const std::string& a_strID) {
    return Q::SymptomCache(AppData::current()).GetChild(a_strID);
}

// Degree 2 on a symptom that shows its degree gives "name(2)"; degree 0 or a missing row gives the
// plain name. An empty a_strExtra leaves a stored EXTRA as it is. The refresh comes last because
// it reads which buttons are on.
void ViewInputTemp::TakeSymptom(ToggleButton& a_button, int a_nDegree, const std::string& a_strExtra) {
    const HKeyValueDataNode::Ptr row = SymptomRow(SymptomID(a_button));
    const std::string name = row ? Q::Localised(*row, "NAME") : SymptomID(a_button);
    a_button.Extra.SetInt("DEGREE", a_nDegree);
    if (!a_strExtra.empty()) a_button.Extra.SetString("EXTRA", a_strExtra);
    const bool showDegree = a_nDegree > 0 && row && Q::ShowsDegree(*row);
    a_button.SetText(showDegree ? name + "(" + std::to_string(a_nDegree) + ")" : name);
    a_button.SetOn(true);
    OnUpdateViewCovid();
}

// The text is built again from the row, which drops a degree such as "(2)" from the label.
void ViewInputTemp::SetSymptomOff(ToggleButton& a_button) {
    const HKeyValueDataNode::Ptr row = SymptomRow(SymptomID(a_button));
    a_button.Extra.SetInt("DEGREE", 0);
    a_button.SetText(row ? Q::Localised(*row, "NAME") : SymptomID(a_button));
    a_button.SetOn(false);
    OnUpdateViewCovid();
}

// A symptom that is on goes off at once, without a question. One that is off goes on only through
// TakeSymptom: after a typed number for 101 and 108, after a chosen level when the row has
// several, and otherwise directly.
void ViewInputTemp::OnBtnSymptom(ToggleButton* a_button) {
    Navigation* nav = Navigation::current();
    if (!a_button || !nav) return;
    if (a_button->On()) {
        SetSymptomOff(*a_button);
        return;
    }
    const std::string id = SymptomID(*a_button);
    const HKeyValueDataNode::Ptr row = SymptomRow(id);
    // The popups answer later, when the screen or the button may be gone, so the callbacks hold
    // Refs and check both before touching them.
    const engine::Ref<ViewInputTemp> self(this);
    const engine::Ref<ToggleButton> button(a_button);
    if (id == "101" || id == "108") {
        auto typed = [self, button, id](PopupInputText::ResultCode a_code, std::vector<std::string> a_texts,
                                        const HParams& a_bag) {
            ViewInputTemp* v = self.Get();
            ToggleButton* b = button.Get();
            if (!v || !b || a_code != PopupInputText::ResultCode::OK) return;
            const int number = Q::TypedNumber(a_texts.empty() ? "" : a_texts.front());
            // Only 101 has a check box, whose answer is kept as "Y" or "N". For 108 the empty text
            // means there is nothing to store.
            v->TakeSymptom(*b, number, id == "101" ? (a_bag.GetBool("Check") ? "Y" : "N") : "");
        };
        if (id == "101")
            nav->PushPopupInputTextNCheck(typed, "", Language::GetString("covid_q33"),
                                          Language::GetString("covid_q34"));
        else
            nav->PushPopupInputText(typed, "", Language::GetString("covid_q35"));
        return;
    }
    if (row && Q::LevelCount(*row) > 1) {
        // The list of a symptom is built on its first press and reused afterwards. Each item is
        // made from the level's own number, and the chosen item's Index becomes the degree.
        PopupSimplePicker::Items& levels = m_levelLists[id];
        if (levels.empty())
            for (const Q::Level& level : Q::Levels(*row)) levels.emplace_back(level.level, level.label);
        auto picked = [self, button](PopupSimplePicker::ResultCode a_code,
                                     std::optional<PopupSimplePicker::PopupPickerItem> a_item,
                                     const HParams&) {
            ViewInputTemp* v = self.Get();
            ToggleButton* b = button.Get();
            if (v && b && a_code == PopupSimplePicker::ResultCode::OK && a_item)
                v->TakeSymptom(*b, a_item->Index, "");
        };
        if (id == "301")
            nav->PushPopupSimplePicker(picked, levels, "", Language::GetString("covid_q31"));
        else
            nav->PushPopupSimplePickerH(picked, levels, "", Language::GetString("covid_q31"));
        return;
    }
    // A symptom with at most one level, or without a row in the cache, needs no popup and is
    // stored with degree 1.
    TakeSymptom(*a_button, 1, "");
}

}  // namespace vesko
