/*
 * Edits a person's health questionnaire before vaccination, stored as two coded texts in one diary
 * record. OnInit wires the widgets, then loads the newest record, or a new one, onto them; that
 * order matters because loading needs the groups, items and first labels found during wiring.
 * While the screen is open the widgets hold the answers, apart from the two date members, and
 * ReadPage1 and ReadPage2 collect them for checking and saving. Pickers and popups report back
 * through callbacks that resolve a Ref first. Saving writes both texts, closes the screen and
 * confirms.
 */
#include "features/vaccine/ViewVaccineInputDisease.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <set>
#include <utility>

#include "app/core/diary/DBFever.h"
#include "app/core/model/AppData.h"
#include "framework/core/data/HString.h"
#include "framework/core/data/HTime.h"
#include "framework/core/text/ClockText.h"
#include "framework/core/text/Language.h"
#include "framework/ui/lists/HScrollRect.h"
#include "framework/ui/navigation/Navigation.h"
#include "framework/ui/widgets/HColorSelector.h"
#include "framework/ui/widgets/HDicMark.h"
#include "framework/ui/widgets/ToggleButton.h"
#include "framework/ui/widgets/ToggleButtonSelector.h"
#include "platform/engine/Log.h"
#include "platform/engine/Object.h"
#include "platform/engine/Registry.h"
#include "platform/engine/ui/Button.h"
#include "platform/engine/ui/InputField.h"
#include "platform/engine/ui/RectTransform.h"
#include "platform/engine/ui/Text.h"

namespace vesko {

using namespace input_disease;

namespace {

// Keys for what a widget carries with it: the label to return to when a choice is cleared, and the
// chosen IDs. The visible text holds only names, so the IDs have to be kept beside it.
constexpr const char* kOriginLabel = "OriginLabel";
constexpr const char* kIDs = "IDs";
constexpr const char* kPlainLabel = "PlainLabel";  // the item's first label came from the server's list

std::string Text(std::string_view a_strKey) { return Language::GetString(a_strKey); }

// Gives "" both for a missing field and for an empty one.
std::string Member(const HKeyValueDataNode& a_row, std::string_view a_strKey) {
    const HKeyValueDataNode* child = a_row.FindChild(a_strKey);
    return child ? child->Value() : "";
}

// Upper-cases the language prefix, so "ko" asks for the field "NAME_KO". toupper needs the value
// as unsigned char, since negative values are undefined for it.
std::string NameField() {
    std::string prefix = Language::LANGUAGE_PREFIX();
    std::transform(prefix.begin(), prefix.end(), prefix.begin(),
                   [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
    return "NAME_" + prefix;
}

// The row's name in the current language, else its English one.
std::string LabelOf(const HKeyValueDataNode& a_row) {
    if (const HKeyValueDataNode* name = a_row.FindChild(NameField())) return name->Value();
    return Member(a_row, "NAME_EN");
}

// What the user chose or typed on the item, or its first label again for nothing; data shows as typed.
void ShowLabel(ToggleButton& a_item, const std::string& a_strData) {
    // Typed or chosen data comes first. With none, a label that came from the server's list goes
    // back as plain text too, while a template label goes through SetText. An item that never got
    // the flag counts as a template label.
    if (!a_strData.empty())
        a_item.SetPlainText(a_strData);
    else if (const bool* plain = a_item.Extra.TryGet<bool>(kPlainLabel); plain && *plain)
        a_item.SetPlainText(a_item.Extra.GetString(kOriginLabel).value_or(""));
    else
        a_item.SetText(a_item.Extra.GetString(kOriginLabel).value_or(""));
}

// Writes the day as in 2021-03-05. OnBtnDate19 reads this form back from the button's label, so
// the two must stay in step.
std::string DayText(const DateTime& a_dt) {
    char buf[16];
    std::snprintf(buf, sizeof buf, "%04d-%02d-%02d", a_dt.Year(), a_dt.Month(), a_dt.Day());
    return buf;
}

std::string TimeText(const DateTime& a_dt) { return ClockText::Time(a_dt); }

// Takes the first label out of a shown text: if a button still shows its first label, the result
// is empty and counts as "nothing entered". An empty part changes nothing.
std::string Remove(std::string a_strText, const std::string& a_strPart) {
    if (!a_strPart.empty()) HString::ReplaceAll(a_strText, a_strPart, "");
    return a_strText;
}

// Builds the name of an item's own list: item 3 gives "DISEASE_LIST_3_CT".
std::string DiseaseListName(int a_nDiseaseIndex) {
    return "DISEASE_LIST_" + std::to_string(a_nDiseaseIndex) + "_CT";
}

// Item numbers start at 1 and are part of the template's names: 15 gives "BtnSelP2Q15".
std::string ItemName(int a_nItem) { return "BtnSelP2Q" + std::to_string(a_nItem); }

// The list of the data set as a tree keyed by ID, in list order; rows without an ID cannot be stored as a
// choice and are left out. Kept in the data cache while it is not empty.
HKeyValueData& CachedList(AppData& a_model, const std::string& a_strSet, const std::string& a_strList) {
    // A reference into the cache, not a copy: the rows added below stay there for later calls and
    // for other screens that read the same key.
    HKeyValueData& cached = a_model.DataCache[a_strList];
    if (cached.Count() > 0) return cached;
    HKeyValueDataNode* list = a_model.Data[a_strSet].FindChild(a_strList);
    if (!list) {
        // The list is asked for again on every use while it is empty, so the warning is limited to
        // one for each list during the life of the process.
        static std::set<std::string> s_logged;
        if (s_logged.insert(a_strSet + "." + a_strList).second)
            engine::Log::Warning("ViewVaccineInputDisease: no list " + a_strSet + "." + a_strList);
        // The empty cache entry is returned, so callers can count and search it without a null
        // test.
        return cached;
    }
    for (int i = 0; i < list->Count(); ++i) {
        const HKeyValueDataNode::Ptr row = (*list)[i];
        const std::string id = row ? Member(*row, "ID") : "";
        // A clone is stored, so the cache does not share the row with the loaded data set.
        if (!id.empty()) cached.SetChild(id, row->AllocClone());
    }
    return cached;
}

}  // namespace

// The back button is wired before the check for a diary and a person. If that check fails, the
// record is never set, and SaveAsync does nothing without one.
void ViewVaccineInputDisease::OnInit() {
    TakeBag();
    InitDicObject();
    InitToggleButtons();
    m_appData = &AppData::current();
    if (const int* page = Params.TryGet<int>("PageIndex"))
        m_nPageIndex = std::clamp(*page, 1, static_cast<int>(m_pageNames.size()));
    // Both times start at now, so the pickers have a sensible start. Their labels stay empty until
    // something is picked or loaded, and the labels tell ValidateInput whether the user has
    // answered.
    m_dateTimeP1Q3 = HTime::Now();
    m_dateTimeP1Q5 = HTime::Now();
    WireButton("BtnBack", &ViewVaccineInputDisease::OnBtnBack);
    if (HDicMark* mark = Mark("ScrollRect")) m_scrollRect.Reset(mark->object().GetComponent<HScrollRect>());
    // Without a diary or a person the record would belong to nobody.
    if (!m_appData->dbFever || !m_appData->DataCache.SelBabyData()) {
        engine::Log::Warning("ViewVaccineInputDisease: no diary or no person selected");
        Close();
        return;
    }
    InitLayout();
    InitData();
    UpdateView();
}

// Adds a listener without removing earlier ones, so it should run once for each button of a
// screen.
void ViewVaccineInputDisease::WireButton(const char* a_szName, void (ViewVaccineInputDisease::*a_fn)()) {
    engine::Button* button = Buttons[a_szName];
    if (!button) return;
    const engine::Ref<ViewVaccineInputDisease> self(this);
    button->onClick().AddListener([self, a_fn] {
        if (ViewVaccineInputDisease* v = self.Get()) (v->*a_fn)();
    });
}

// Index 1 is the answer that needs more detail: it shows the listed widgets, and any other index
// hides them. ValidateInput asks for the details in the same case.
void ViewVaccineInputDisease::WireDetail(ToggleButtonSelector* a_group, std::vector<const char*> a_details) {
    if (!a_group) return;
    const engine::Ref<ViewVaccineInputDisease> self(this);
    a_group->OnSelectorChanged.AddListener([self, details = std::move(a_details)](int a_nIndex, const auto&) {
        ViewVaccineInputDisease* v = self.Get();
        if (!v) return;
        for (const char* detail : details) v->SetActive(detail, a_nIndex == 1);
    });
}

void ViewVaccineInputDisease::WireField(const char* a_szName) {
    engine::InputField* field = InputFields[a_szName];
    if (!field) return;
    const engine::Ref<engine::InputField> ref(field);
    // The record's pairs are split at "," and "=": neither may reach a stored text.
    field->onValueChanged().AddListener([ref](std::string a_strText) {
        engine::InputField* f = ref.Get();
        const std::string cleaned = CleanFieldText(a_strText);
        // Written back only when cleaning changed something, and without a notification, so the
        // correction does not call this listener again.
        if (f && cleaned != a_strText) f->SetTextWithoutNotify(cleaned);
    });
}

// The steps depend on each other: server labels replace the template's before the first labels are
// stored, and the details are hidden before InitData applies the stored answers.
void ViewVaccineInputDisease::InitLayout() {
    WireButton("BtnNext", &ViewVaccineInputDisease::OnBtnNext);
    WireButton("BtnDone", &ViewVaccineInputDisease::OnBtnDone);
    WireButton("BtnP1Q8", &ViewVaccineInputDisease::OnBtnP1Q8);
    const engine::Ref<ViewVaccineInputDisease> self(this);
    // Two flags cover four buttons: question 3 or 5, and day or time.
    const auto wireDate = [&](const char* a_szName, bool a_bQ5, bool a_bTime) {
        if (engine::Button* button = Buttons[a_szName])
            button->onClick().AddListener([self, a_bQ5, a_bTime] {
                if (ViewVaccineInputDisease* v = self.Get()) v->OnBtnDateQ(a_bQ5, a_bTime);
            });
    };
    wireDate("BtnDateP1Q3", false, false);
    wireDate("BtnTimeP1Q3", false, true);
    wireDate("BtnDateP1Q5", true, false);
    wireDate("BtnTimeP1Q5", true, true);

    const std::string origin = Text("VIEW_VACCINE_INPUT_DISEASE_TEXT23");
    SetText("TextSelectP1Q8", origin);
    // Stored beside the label, so ShowOccCategory can bring the prompt back when the choice is
    // emptied.
    if (HDicMark* mark = Mark("TextSelectP1Q8")) mark->Params.SetString(kOriginLabel, origin);

    // Question q is kept at q - 1. A group the template lacks leaves an empty Ref, which Group
    // returns as null.
    for (int q = 1; q <= kQuestionCount; ++q)
        if (HDicMark* mark = Mark(("BtnSelP1Q" + std::to_string(q)).c_str()))
            m_groups[static_cast<size_t>(q - 1)].Reset(mark->toggleButtonSelector());
    if (HDicMark* mark = Mark("BtnSelP1Q5-1")) m_groupQ5Sub.Reset(mark->toggleButtonSelector());
    for (const char* detail :
         {"LayoutP1Q2Detail", "LayoutP1Q3Detail", "LayoutP1Q5Detail1", "LayoutP1Q5Detail2",
          "InputFieldP1Q5-1-1", "LayoutP1Q6Detail", "LayoutP1Q7Detail"})
        SetActive(detail, false);
    WireDetail(Group(2), {"LayoutP1Q2Detail"});
    WireDetail(Group(3), {"LayoutP1Q3Detail"});
    WireDetail(Group(5), {"LayoutP1Q5Detail1", "LayoutP1Q5Detail2"});
    WireDetail(GroupQ5Sub(), {"InputFieldP1Q5-1-1"});
    WireDetail(Group(6), {"LayoutP1Q6Detail"});
    WireDetail(Group(7), {"LayoutP1Q7Detail"});
    for (const char* field :
         {"InputFieldP1Q2-1", "InputFieldP1Q5-1-1", "InputFieldP1Q6-1", "InputFieldP1Q7-1"})
        WireField(field);

    for (int n = 1; n <= kItemCount; ++n)
        m_items[static_cast<size_t>(n - 1)].Reset(ToggleButtons[ItemName(n)]);
    if (HKeyValueDataNode* labels = m_appData->Data["MAIN"].FindChild("UNDERLYING_DISEASE_LIST_CT")) {
        for (int i = 0; i < labels->Count(); ++i) {
            const HKeyValueDataNode::Ptr row = (*labels)[i];
            if (!row) continue;
            // The row's ID is the item number: ID 3 renames "BtnSelP2Q3". The fallback -1 builds
            // "BtnSelP2Q-1", so such a row finds no button and is skipped.
            if (ToggleButton* item = ToggleButtons[ItemName(HString::ToAtoi(Member(*row, "ID"), -1))]) {
                item->SetPlainText(LabelOf(*row));
                // Remembers where the label came from, so ShowLabel can restore it the same way it
                // was set here.
                item->Extra.SetBool(kPlainLabel, true);
            }
        }
    }
    for (int n : kDiseaseItems) {
        ToggleButton* item = Item(n);
        if (!item) continue;
        // Without its list the item stays a plain switch.
        if (GetDiseaseData(n).Count() == 0) continue;
        // The press must not switch the item by itself: it only opens the picker, and the result
        // decides the state. A cancel therefore leaves both state and label as they were.
        item->AutoToggle = false;
        // Read only now, after the server's labels have been put in place; read earlier, a cleared
        // item would fall back to the template's text.
        item->Extra.SetString(kOriginLabel, item->GetText());
        const std::string title = Text("VIEW_INPUTCT_POPUP_TITLE_P2_" + std::to_string(n) + "_CODE");
        item->OnButtonClick.AddListener([self, n, title](bool, ToggleButton*) {
            if (ViewVaccineInputDisease* v = self.Get()) v->OnBtnDisease(n, title);
        });
    }
    // These two take typed text. As with the lists, the popup's result switches the item, not the
    // press.
    for (int n : {15, 18}) {
        ToggleButton* item = Item(n);
        if (!item) continue;
        item->AutoToggle = false;
        item->Extra.SetString(kOriginLabel, item->GetText());
        item->OnButtonClick.AddListener([self, n](bool, ToggleButton*) {
            if (ViewVaccineInputDisease* v = self.Get()) v->OnBtnFreeText(n);
        });
    }
    // This item does switch by itself, so its picker opens only when it goes on; switching it off
    // asks nothing.
    if (ToggleButton* item = Item(19)) {
        item->Extra.SetString(kOriginLabel, item->GetText());
        item->OnButtonClick.AddListener([self](bool a_bOn, ToggleButton*) {
            ViewVaccineInputDisease* v = self.Get();
            if (v && a_bOn) v->OnBtnDate19();
        });
    }

    // English names are longer: four items get rows of their own.
    if (Language::LANGUAGE_TYPE() != 0) {
        // An item is moved only if both it and the target row exist, so a template without the
        // extra rows keeps the item where it is.
        const auto move = [&](int a_nItem, const char* a_szLine) {
            ToggleButton* item = Item(a_nItem);
            HDicMark* line = Mark(a_szLine);
            if (item && line) item->object().SetParent(&line->object(), false);
        };
        move(3, "Line9");
        move(8, "Line9");
        move(11, "Line10");
        move(14, "Line10");
        SetActive("Line9", true);
        SetActive("Line10", true);
    } else {
        // No items are moved in this language, so the extra rows would be blank.
        for (const char* line : {"Line9", "Line10", "Line11", "Line12"}) SetActive(line, false);
    }
}

void ViewVaccineInputDisease::InitData() {
    AppDataCache& cache = m_appData->DataCache;
    const HKeyValueDataNode::Ptr person = cache.SelBabyData();
    // Gender "0" settles question 1: answer 0 is selected and the group locked. This has to come
    // before ApplyPage1, which would otherwise put an older stored answer over it.
    if (person && Member(*person, "gender") == "0") {
        if (ToggleButtonSelector* q1 = Group(1)) {
            q1->Select(0, true);
            q1->SetInteractable(false);
            m_bQ1Locked = true;
        }
    }
    // Only the newest record is read. When none is stored, the first row is empty and a new record
    // takes its place; the widgets then keep the state InitLayout gave them.
    HKeyValueData rows =
        m_appData->dbFever->GetMDDataItems(103, cache.SelBabyID(), {}, "order by date desc limit 0, 1;");
    m_dataCur = rows[0];
    if (!m_dataCur) {
        m_dataCur = m_appData->dbFever->NewMDDataItem(103);
        return;
    }
    // Page 1 and page 2 are stored separately, in data_1 and data_2; SaveAsync writes them back
    // into this same record.
    ApplyPage1(ParseData1(Member(*m_dataCur, "data_1")));
    ApplyPage2(ParseData2(Member(*m_dataCur, "data_2")));
}

void ViewVaccineInputDisease::ApplyPage1(const Page1& a_page) {
    for (int q = 1; q <= kQuestionCount; ++q) {
        if (q == 1 && m_bQ1Locked) continue;  // the person's gender answers it
        ToggleButtonSelector* group = Group(q);
        // A negative answer means the question was left open, so nothing is selected and the check
        // will still report it.
        if (group && a_page.Answer(q) >= 0) group->Select(a_page.Answer(q), true);
    }
    if (ToggleButtonSelector* sub = GroupQ5Sub(); sub && a_page.answer5Sub >= 0)
        sub->Select(a_page.answer5Sub, true);
    SetFieldText("InputFieldP1Q2-1", a_page.text2);
    SetFieldText("InputFieldP1Q5-1-1", a_page.text5Sub);
    SetFieldText("InputFieldP1Q6-1", a_page.text6);
    SetFieldText("InputFieldP1Q7-1", a_page.text7);
    // The member and both labels are set together. With the member alone, ValidateInput would find
    // empty labels and ask for the date again.
    if (a_page.date3) {
        m_dateTimeP1Q3 = *a_page.date3;
        SetText("TextDateP1Q3", DayText(m_dateTimeP1Q3));
        SetText("TextTimeP1Q3", TimeText(m_dateTimeP1Q3));
    }
    if (a_page.date5) {
        m_dateTimeP1Q5 = *a_page.date5;
        SetText("TextDateP1Q5", DayText(m_dateTimeP1Q5));
        SetText("TextTimeP1Q5", TimeText(m_dateTimeP1Q5));
    }
    // An empty choice is skipped, which leaves the prompt from InitLayout in place.
    if (!a_page.occupation.empty()) ShowOccCategory(a_page.occupation);
}

// Every item is set, on or off, but only an item that is on gets its extra shown. What the extra
// means depends on the kind: chosen IDs for a list, the text itself for free text and dates.
void ViewVaccineInputDisease::ApplyPage2(const Page2& a_page) {
    for (int n = 1; n <= kItemCount; ++n) {
        ToggleButton* item = Item(n);
        if (!item) continue;
        // The type needs its namespace here, because the member function Item hides the type of
        // the same name.
        const input_disease::Item& stored = a_page[n];
        item->SetOn(stored.on);
        if (!stored.on) continue;
        switch (KindOf(n)) {
            case ItemKind::DiseaseList:
                ShowDisease(n, stored.extra);
                break;
            case ItemKind::FreeText:
            case ItemKind::Date:
                ShowLabel(*item, stored.extra);
                break;
            case ItemKind::Plain:
                break;
        }
    }
}

// Collects the current state afresh on each call, so checking and saving see the same widgets the
// user sees. A group that is missing keeps the default answer of Page1.
Page1 ViewVaccineInputDisease::ReadPage1() {
    Page1 page;
    for (int q = 1; q <= kQuestionCount; ++q)
        if (ToggleButtonSelector* group = Group(q)) page.SetAnswer(q, group->SelectedIndex());
    if (ToggleButtonSelector* sub = GroupQ5Sub()) page.answer5Sub = sub->SelectedIndex();
    page.text2 = FieldText("InputFieldP1Q2-1");
    page.text5Sub = FieldText("InputFieldP1Q5-1-1");
    page.text6 = FieldText("InputFieldP1Q6-1");
    page.text7 = FieldText("InputFieldP1Q7-1");
    // Both dates are handed over whatever was answered to questions 3 and 5; the members hold a
    // time from the start.
    page.date3 = m_dateTimeP1Q3;
    page.date5 = m_dateTimeP1Q5;
    if (HDicMark* mark = Mark("TextSelectP1Q8")) page.occupation = mark->Params.GetString(kIDs).value_or("");
    return page;
}

// The counterpart of ApplyPage2: what is read here for each kind has to be what that method
// expects to show again.
Page2 ViewVaccineInputDisease::ReadPage2() {
    Page2 page;
    for (int n = 1; n <= kItemCount; ++n) {
        ToggleButton* item = Item(n);
        if (!item) continue;
        input_disease::Item& out = page[n];
        out.on = item->On();
        switch (KindOf(n)) {
            case ItemKind::DiseaseList:
                // The IDs are saved and not the names on the button, so the choice can be shown in
                // another language later.
                out.extra = item->Extra.GetString(kIDs).value_or("");
                break;
            case ItemKind::FreeText:
            case ItemKind::Date:
                // Free texts and dates are kept nowhere but in the label. An item with nothing
                // entered yields its first label; the popup and the date picker take that label
                // off again with Remove.
                out.extra = item->GetText();
                break;
            case ItemKind::Plain:
                break;
        }
    }
    return page;
}

// Page numbers start at 1 and the name array at 0, hence the subtraction. The scroll position goes
// back to the top because the pages share one scroll area.
void ViewVaccineInputDisease::UpdateView() {
    for (const char* page : m_pageNames) SetActive(page, false);
    SetActive(m_pageNames[static_cast<size_t>(m_nPageIndex - 1)], true);
    if (HScrollRect* scroll = m_scrollRect.Get()) scroll->ScrollToTop();
}

// Stops at the first problem in question order, so the user gets one message and is taken to one
// widget. Only page 1 has required answers; on any other page the check passes at once.
bool ViewVaccineInputDisease::ValidateInput() {
    if (m_nPageIndex != 1) return true;
    const Page1 page = ReadPage1();
    // Returns false itself, so each check below can report and leave in one statement.
    const auto fail = [&](const std::string& a_strMessage, const std::string& a_strWidget) {
        Alert(a_strMessage, "OK");
        ScrollToWidget(Find(a_strWidget.c_str()));
        return false;
    };
    // Takes the question as text because one of them is "5-1".
    const auto unanswered = [&](const std::string& a_strQuestion) {
        std::string message = Text("VIEW_VACCINE_INPUT_DISEASE_01");
        HString::ReplaceAll(message, "[n]", a_strQuestion);
        return message;
    };
    // Open questions are reported before missing details, so a gap in question 7 comes before an
    // empty text in question 2.
    for (int q = 1; q <= kQuestionCount; ++q)
        if (page.Answer(q) < 0) return fail(unanswered(std::to_string(q)), "BtnSelP1Q" + std::to_string(q));
    if (page.Answer(2) == 1 && page.text2.empty())
        return fail(Text("VIEW_VACCINE_INPUT_DISEASE_02"), "InputFieldP1Q2-1");
    // The labels are tested, not the members: a member always has a time, while an empty label
    // shows that nothing was picked. Day and time are both needed.
    if (page.Answer(3) == 1 && (TextOf("TextDateP1Q3").empty() || TextOf("TextTimeP1Q3").empty()))
        return fail(Text("VIEW_VACCINE_INPUT_DISEASE_03"), "TextDateP1Q3");
    if (page.Answer(5) == 1) {
        if (TextOf("TextDateP1Q5").empty() || TextOf("TextTimeP1Q5").empty())
            return fail(Text("VIEW_VACCINE_INPUT_DISEASE_04"), "TextDateP1Q5");
        // The sub-question counts only when question 5 was answered with 1, and its text only when
        // the sub-question was too.
        if (page.answer5Sub < 0) return fail(unanswered("5-1"), "BtnSelP1Q5-1");
        if (page.answer5Sub == 1 && page.text5Sub.empty())
            return fail(Text("VIEW_VACCINE_INPUT_DISEASE_05"), "InputFieldP1Q5-1-1");
    }
    if (page.Answer(6) == 1 && page.text6.empty())
        return fail(Text("VIEW_VACCINE_INPUT_DISEASE_06"), "InputFieldP1Q6-1");
    if (page.Answer(7) == 1 && page.text7.empty())
        return fail(Text("VIEW_VACCINE_INPUT_DISEASE_07"), "InputFieldP1Q7-1");
    // The occupation is required whatever the other answers are.
    if (page.occupation.empty()) return fail(Text("VIEW_VACCINE_INPUT_DISEASE_08"), "TextSelectP1Q8");
    return true;
}

// Without a scroll area or a widget nothing moves. If a rectangle cannot be measured, the offset
// stays 0 and the list goes to the top of the page.
void ViewVaccineInputDisease::ScrollToWidget(engine::Object* a_obj) {
    HScrollRect* scroll = m_scrollRect.Get();
    if (!scroll || !a_obj) return;
    // The list scrolls by its rows, the pages; the widget's place inside its page is the offset.
    const char* pageName = m_pageNames[static_cast<size_t>(m_nPageIndex - 1)];
    engine::Object* page = Find(pageName);
    const auto* pageRect = page ? engine::RectTransform::Of(*page) : nullptr;
    const auto* widgetRect = engine::RectTransform::Of(*a_obj);
    float offset = 0;
    if (pageRect && widgetRect && pageRect->rect().height > 0) {
        engine::Vec3 pageCorners[4];
        engine::Vec3 widgetCorners[4];
        pageRect->GetWorldCorners(pageCorners);
        widgetRect->GetWorldCorners(widgetCorners);
        // World distances are turned into the page's own units. A page 2000 high that measures
        // 1000 in the world has scale 0.5, so a widget 300 below the page's top in the world gets
        // offset 600. A height or scale of 0 would divide by zero and is kept out; a widget above
        // the top gives 0.
        const float scale = (pageCorners[1].y - pageCorners[0].y) / pageRect->rect().height;
        if (scale > 0) offset = std::max(0.0f, (pageCorners[1].y - widgetCorners[1].y) / scale);
    }
    scroll->ScrollTo(a_obj, offset);
}

// The index is limited to the last page, so a further press there only redraws it and scrolls to
// the top.
void ViewVaccineInputDisease::OnBtnNext() {
    if (!ValidateInput()) return;
    m_nPageIndex = std::min(m_nPageIndex + 1, static_cast<int>(m_pageNames.size()));
    UpdateView();
}

void ViewVaccineInputDisease::OnBtnBack() {
    // Leaving is refused while a write runs, so the screen stays until the result is known.
    if (IsSaving()) return;
    // From a later page it only steps back; the answers stay in the widgets and are not read
    // again.
    if (m_nPageIndex >= 2) {
        --m_nPageIndex;
        UpdateView();
        return;
    }
    Close();
}

void ViewVaccineInputDisease::Close() {
    if (m_bClosed) return;
    // Set before closing, so a second call does nothing; SaveAsync also refuses to start once this
    // is true.
    m_bClosed = true;
    m_editor.Close(ViewComponent.Get());
}

// The save runs on by itself; the button does not wait for it, so errors have to be dealt with
// inside SaveAsync.
void ViewVaccineInputDisease::OnBtnDone() { engine::Spawn(SaveAsync()); }

engine::Task<void> ViewVaccineInputDisease::SaveAsync() {
    // A second Done while the write runs would store and confirm twice.
    if (IsSaving() || m_bClosed || !ValidateInput() || !m_dataCur) co_return;
    // The editor may refuse to begin, and then neither the record nor the screen has been changed.
    if (!m_editor.BeginSave(false)) co_return;
    // Taken before the wait, because the screen can be destroyed while the write runs. After the
    // wait this Ref must be tested before any member is used.
    const engine::Ref<ViewVaccineInputDisease> self(this);
    // Both texts go into the loaded record before the write. After a failure it keeps them, and
    // the next Done builds them again from the widgets.
    m_dataCur->SetChild("data_1", BuildData1(ReadPage1()));
    m_dataCur->SetChild("data_2", BuildData2(ReadPage2()));
    // A failed write has shown its error and keeps the screen, so the user may try again.
    if (!co_await m_editor.WriteAsync(m_dataCur, engine::Ref<engine::Component>(this))) co_return;
    if (!self.Get()) co_return;
    // The screen closes first and the confirmation is pushed afterwards. Nothing past this point
    // uses a member, so it does not matter if closing destroys the screen.
    Close();
    if (Navigation* nav = Navigation::current()) nav->PushPopupAlert(Text("TEXT_SAVED"), {}, "", "OK");
}

// --- dates and times -------------------------------------------------------------------------------------

void ViewVaccineInputDisease::OnBtnDateQ(bool a_bQ5, bool a_bTime) {
    // One callback serves the four buttons. The member takes the picked value as a whole, but only
    // the label of the picked half is written. After choosing just the day, the time label is
    // still empty and ValidateInput asks for it.
    const engine::Ref<ViewVaccineInputDisease> self(this);
    const DateTime origin = a_bQ5 ? m_dateTimeP1Q5 : m_dateTimeP1Q3;
    DateCallback done = [self, a_bQ5, a_bTime](bool a_bOk, const DateTime& a_picked) {
        ViewVaccineInputDisease* v = self.Get();
        if (!v || !a_bOk) return;
        (a_bQ5 ? v->m_dateTimeP1Q5 : v->m_dateTimeP1Q3) = a_picked;
        if (a_bTime)
            v->SetText(a_bQ5 ? "TextTimeP1Q5" : "TextTimeP1Q3", TimeText(a_picked));
        else
            v->SetText(a_bQ5 ? "TextDateP1Q5" : "TextDateP1Q3", DayText(a_picked));
    };
    // The limit is the moment of the press, so a day or time in the future is refused.
    if (a_bTime)
        OnSelectTime(origin, std::move(done), HTime::Now());
    else
        OnSelectDate(origin, std::move(done), HTime::Now());
}

void ViewVaccineInputDisease::OnSelectDate(DateTime a_dateTimeOrigin, DateCallback a_cb,
                                           DateTime a_dtLimitMax) {
    OpenDatePicker(false, a_dateTimeOrigin, std::move(a_cb), a_dtLimitMax);
}

void ViewVaccineInputDisease::OnSelectTime(DateTime a_dateTimeOrigin, DateCallback a_cb,
                                           DateTime a_dtLimitMax) {
    OpenDatePicker(true, a_dateTimeOrigin, std::move(a_cb), a_dtLimitMax);
}

// The callback gets true only for an accepted value; a cancel and a refused value both give false.
// It is not called at all if there is no navigation or the screen has gone.
void ViewVaccineInputDisease::OpenDatePicker(bool a_bTime, DateTime a_dateTimeOrigin, DateCallback a_cb,
                                             DateTime a_dtLimitMax) {
    Navigation* nav = Navigation::current();
    if (!nav || !a_cb) return;
    const engine::Ref<ViewVaccineInputDisease> self(this);
    nav->PushPopupDatePicker(
        a_dateTimeOrigin,
        [self, cb = std::move(a_cb), a_dtLimitMax](PopupDatePicker::ResultCode a_code, DateTime a_picked) {
            ViewVaccineInputDisease* v = self.Get();
            if (!v) return;
            if (a_code != PopupDatePicker::ResultCode::OK) {
                cb(false, a_picked);
                return;
            }
            // The limit itself is allowed. With a limit of 14:30, a pick of 14:30 on that day
            // passes; one of 14:31 brings the message and counts as not picked.
            if (a_picked > a_dtLimitMax) {
                std::string message = Text("TEXT_OVER_TIME_T");
                HString::ReplaceAll(message, "[t]", DateTimeText(a_dtLimitMax));
                v->Alert(message, Text("BTN_OK"));
                cb(false, a_picked);
                return;
            }
            cb(true, a_picked);
        },
        a_bTime ? PopupDatePicker::PickerType::TIME : PopupDatePicker::PickerType::DATE, "OK", "Cancel", "",
        true);
}

void ViewVaccineInputDisease::OnBtnDate19() {
    ToggleButton* item = Item(19);
    if (!item) return;
    const std::string origin = item->Extra.GetString(kOriginLabel).value_or("");
    // With the first label removed, what remains is the date picked earlier. A label of
    // "2021-05-03" starts the picker on that day; an empty or unreadable rest starts it today.
    const std::string shown = Remove(item->GetText(), origin);
    const DateTime start =
        shown.empty() ? HTime::Now() : HString::TryParseDateTime(shown).value_or(HTime::Now());
    const engine::Ref<ToggleButton> ref(item);
    // A cancel or a refusal leaves the item on with its label.
    OnSelectDate(
        start,
        [ref](bool a_bOk, const DateTime& a_picked) {
            if (ToggleButton* i = ref.Get(); i && a_bOk) i->SetText(DayText(a_picked));
        },
        HTime::Now());
}

// --- lists -----------------------------------------------------------------------------------------------

HKeyValueData& ViewVaccineInputDisease::GetOccCategoryData() {
    // The first call fills the cache and later ones return the same tree, so changing it changes
    // what every later picker offers.
    return CachedList(*m_appData, "VACCINE", "OCCUPATIONAL_CATEGORY");
}

HKeyValueData& ViewVaccineInputDisease::GetDiseaseData(int a_nDiseaseIndex) {
    // An item without a list gets an empty tree here; InitLayout uses that to decide whether the
    // item opens a picker.
    return CachedList(*m_appData, "MAIN", DiseaseListName(a_nDiseaseIndex));
}

namespace {

// Builds new, unchecked rows on each call, so checks from an earlier popup cannot carry over. The
// ID travels in Extra, because the label may be a translation or typed text.
PopupPicker::ItemList PickerItems(HKeyValueData& a_list) {
    PopupPicker::ItemList items;
    for (int i = 0; i < a_list.Count(); ++i) {
        const HKeyValueDataNode::Ptr row = a_list[i];
        if (!row) continue;
        const std::string id = Member(*row, "ID");
        HParams extra = HParams::Create().SetString("ID", id);
        // The "other" row is an input field: its name is only the placeholder and its label starts
        // empty, so whatever the label holds later is what the user typed.
        if (id == kOtherID) {
            extra.SetString("Placeholder", LabelOf(*row));
            items.push_back(std::make_shared<PopupPicker::PopupPickerItem>(
                i, "", false, std::move(extra),
                PopupPicker::PopupPickerItem::PopupPickerItemType::InputField));
        } else {
            items.push_back(
                std::make_shared<PopupPicker::PopupPickerItem>(i, LabelOf(*row), false, std::move(extra)));
        }
    }
    return items;
}

// Looks only for the current language and does not fall back to English as LabelOf does; an
// unknown ID or a missing name gives "".
std::string NameOf(HKeyValueData& a_list, const std::string& a_strID) {
    const HKeyValueDataNode* row = a_list.FindChild(a_strID);
    const HKeyValueDataNode* name = row ? row->FindChild(NameField()) : nullptr;
    return name ? name->Value() : "";
}

}  // namespace

PopupPicker::ItemList ViewVaccineInputDisease::GetOccCategoryPickerItems() {
    return PickerItems(GetOccCategoryData());
}

PopupPicker::ItemList ViewVaccineInputDisease::GetDiseasePickerItems(int a_nDiseaseIndex) {
    return PickerItems(GetDiseaseData(a_nDiseaseIndex));
}

// Names are looked up each time the choice is shown, so the stored IDs stay independent of the
// language.
std::string ViewVaccineInputDisease::OccCategoryIDtoName(const std::string& a_strIDs) {
    HKeyValueData& list = GetOccCategoryData();
    return Summary(
        a_strIDs, [&](const std::string& a_id) { return NameOf(list, a_id); },
        Text("VIEW_VACCINE_INPUT_DISEASE_09"));
}

std::string ViewVaccineInputDisease::DiseaseIDtoName(int a_nDiseaseIndex, const std::string& a_strIDs) {
    HKeyValueData& list = GetDiseaseData(a_nDiseaseIndex);
    return Summary(
        a_strIDs, [&](const std::string& a_id) { return NameOf(list, a_id); },
        Text("VIEW_VACCINE_INPUT_DISEASE_09"));
}

void ViewVaccineInputDisease::OpenPicker(HKeyValueData& a_list, const std::string& a_strIDs, int a_nMax,
                                         float a_fCellHeight, PickCallback a_cb,
                                         const std::string& a_strPopupTitle) {
    Navigation* nav = Navigation::current();
    if (!nav || !a_cb) return;
    PopupPicker::ItemList items = PickerItems(a_list);
    // The stored choice is split into IDs, with the typed text for "other", and compared with the
    // rows by ID. An ID no longer in the list matches no row and so is dropped at the next OK.
    const std::vector<CodeEntry> chosen = SplitCodeList(a_strIDs);
    for (PopupPicker::ItemPtr& item : items) {
        const std::string id = item->Extra.GetString("ID").value_or("");
        const auto entry =
            std::find_if(chosen.begin(), chosen.end(), [&](const CodeEntry& a_e) { return a_e.id == id; });
        if (entry == chosen.end()) continue;
        item->Check = true;
        // Puts the earlier typed text back into the field; without it, a plain OK would store
        // "other" with an empty text.
        if (id == kOtherID && !entry->text.empty()) item->Label = entry->text;
    }
    // An empty list opens nothing: the picker refuses it.
    // The popup checks the shared rows in place; they are read in list order.
    nav->PushPopupPicker2(
        [cb = std::move(a_cb), items](PopupPicker::ResultCode a_code, const PopupPicker::ItemList&,
                                      const HParams&) {
            // A cancel passes false with an empty text. Callers must test the flag first, because
            // an empty text with true means the choice was cleared.
            if (a_code != PopupPicker::ResultCode::OK) {
                cb(false, "");
                return;
            }
            // Rows are read from the copy held by this callback and not from the popup's result
            // list. The stored order therefore follows the list and not the order of tapping.
            std::vector<CodeEntry> entries;
            for (const PopupPicker::ItemPtr& item : items)
                if (item && item->Check)
                    entries.push_back({item->Extra.GetString("ID").value_or(""), item->Label});
            cb(true, JoinCodeList(entries));
        },
        items, a_nMax, a_strPopupTitle.empty() ? Text("TEXT_SELECT") : a_strPopupTitle, false, 1,
        a_fCellHeight);
}

void ViewVaccineInputDisease::OnSelectOccCategory(const std::string& a_strIDs, PickCallback a_cb,
                                                  const std::string& a_strPopupTitle) {
    // Occupations and diseases share one picker and differ in the list, the largest number of
    // choices and the cell height.
    OpenPicker(GetOccCategoryData(), a_strIDs, kOccCategoryMax, kOccCategoryCellHeight, std::move(a_cb),
               a_strPopupTitle);
}

void ViewVaccineInputDisease::OnSelectDisease(int a_nDiseaseIndex, const std::string& a_strIDs,
                                              PickCallback a_cb, const std::string& a_strPopupTitle) {
    OpenPicker(GetDiseaseData(a_nDiseaseIndex), a_strIDs, kDiseaseMax, 0, std::move(a_cb), a_strPopupTitle);
}

void ViewVaccineInputDisease::OnBtnP1Q8() {
    HDicMark* mark = Mark("TextSelectP1Q8");
    // The IDs of the earlier choice are passed in, so the popup opens with those rows already
    // checked.
    const std::string ids = mark ? mark->Params.GetString(kIDs).value_or("") : "";
    const engine::Ref<ViewVaccineInputDisease> self(this);
    OnSelectOccCategory(
        ids,
        [self](bool a_bOk, const std::string& a_strIDs) {
            // After a cancel nothing is touched: the old IDs, text and colour remain.
            if (ViewVaccineInputDisease* v = self.Get(); v && a_bOk) v->ShowOccCategory(a_strIDs);
        },
        Text("VIEW_VACCINE_INPUT_DISEASE_08"));
}

void ViewVaccineInputDisease::ShowOccCategory(const std::string& a_strIDs) {
    HDicMark* mark = Mark("TextSelectP1Q8");
    if (!mark) return;
    // The IDs, the text and the colour have to change together: ReadPage1 saves the IDs, while the
    // user sees only the other two.
    mark->Params.SetString(kIDs, a_strIDs);
    if (a_strIDs.empty())
        SetText("TextSelectP1Q8", mark->Params.GetString(kOriginLabel).value_or(""));
    else
        SetPlainText("TextSelectP1Q8", OccCategoryIDtoName(a_strIDs));
    // State 0 belongs to the prompt, state 1 to a made choice.
    if (HColorSelector* colour = mark->hColorSelector()) colour->Select(a_strIDs.empty() ? 0 : 1);
}

void ViewVaccineInputDisease::OnBtnDisease(int a_nButtonIndex, const std::string& a_strPopupTitle) {
    ToggleButton* item = Item(a_nButtonIndex);
    if (!item) return;
    const engine::Ref<ViewVaccineInputDisease> self(this);
    OnSelectDisease(
        a_nButtonIndex, item->Extra.GetString(kIDs).value_or(""),
        [self, a_nButtonIndex](bool a_bOk, const std::string& a_strIDs) {
            ViewVaccineInputDisease* v = self.Get();
            if (!v || !a_bOk) return;
            // The item is looked up again by number, since it may be gone when the popup answers.
            // It is on exactly when something was chosen, so an OK with nothing checked switches
            // it off.
            if (ToggleButton* i = v->Item(a_nButtonIndex)) i->SetButtonOn(!a_strIDs.empty());
            v->ShowDisease(a_nButtonIndex, a_strIDs);
        },
        a_strPopupTitle);
}

void ViewVaccineInputDisease::ShowDisease(int a_nItem, const std::string& a_strIDs) {
    ToggleButton* item = Item(a_nItem);
    if (!item) return;
    // Also reached when a stored record is loaded; without the IDs kept here, saving an untouched
    // item would lose its choice.
    item->Extra.SetString(kIDs, a_strIDs);
    if (a_strIDs.empty())
        ShowLabel(*item, "");
    else
        item->SetPlainText(DiseaseIDtoName(a_nItem, a_strIDs));
}

// --- free texts ------------------------------------------------------------------------------------------

void ViewVaccineInputDisease::OnBtnFreeText(int a_nButtonIndex) {
    Navigation* nav = Navigation::current();
    ToggleButton* item = Item(a_nButtonIndex);
    if (!nav || !item) return;
    const std::string n = std::to_string(a_nButtonIndex);
    // The field opens with what was typed before. An item still showing its first label opens
    // empty, because Remove takes that label away.
    const std::string origin = item->Extra.GetString(kOriginLabel).value_or("");
    const engine::Ref<ToggleButton> ref(item);
    nav->PushPopupInputText2(
        [ref](PopupInputText::ResultCode a_code, std::vector<std::string> a_texts, const HParams&) {
            ToggleButton* i = ref.Get();
            if (!i || a_code != PopupInputText::ResultCode::OK || a_texts.empty()) return;
            // Cleaned before the test, so a text of which nothing is left switches the item off
            // and brings back its first label.
            const std::string cleaned = CleanListText(a_texts[0]);
            i->SetButtonOn(!cleaned.empty());
            ShowLabel(*i, cleaned);
        },
        Text("VIEW_INPUTCT_POPUP_TITLE_P2_" + n + "_CODE"), "", 1,
        {Text("VIEW_INPUTCT_ERR_P2_" + n + "_CODE")}, {Remove(item->GetText(), origin)}, Text("BTN_OK"),
        Text("BTN_CANCEL"), {a_nButtonIndex == 18 ? 4 : 0}, true);
}

// --- widgets ---------------------------------------------------------------------------------------------

ToggleButtonSelector* ViewVaccineInputDisease::Group(int a_nQuestion) const {
    // Question numbers start at 1; a number out of range gives null, the same as a missing widget,
    // so callers need just one test.
    if (a_nQuestion < 1 || a_nQuestion > kQuestionCount) return nullptr;
    return m_groups[static_cast<size_t>(a_nQuestion - 1)].Get();
}

// Null stands for a number out of range, a button the template lacks and a button that has been
// destroyed.
ToggleButton* ViewVaccineInputDisease::Item(int a_nItem) const {
    if (a_nItem < 1 || a_nItem > kItemCount) return nullptr;
    return m_items[static_cast<size_t>(a_nItem - 1)].Get();
}

void ViewVaccineInputDisease::Alert(const std::string& a_strMessage, const std::string& a_strButton) {
    if (Navigation* nav = Navigation::current()) nav->PushPopupAlert(a_strMessage, {}, "", a_strButton);
}

// Tries the kinds of widget in a fixed order and returns the first match. If one name is used by a
// mark and a text, the mark's object is the one shown, hidden or scrolled to.
engine::Object* ViewVaccineInputDisease::Find(const char* a_szName) {
    if (HDicMark* mark = DicMarks[a_szName]) return &mark->object();
    if (engine::Button* b = Buttons[a_szName]) return &b->object();
    if (engine::InputField* f = InputFields[a_szName]) return &f->object();
    if (engine::Text* t = Texts[a_szName]) return &t->object();
    if (ToggleButton* t = ToggleButtons[a_szName]) return &t->object();
    return nullptr;
}

void ViewVaccineInputDisease::SetActive(const char* a_szName, bool a_bActive) {
    if (engine::Object* o = Find(a_szName)) o->SetActive(a_bActive);
}

void ViewVaccineInputDisease::SetText(const char* a_szName, const std::string& a_strText) {
    if (engine::Text* t = Texts[a_szName]) t->SetText(a_strText);
}

void ViewVaccineInputDisease::SetPlainText(const char* a_szName, const std::string& a_strText) {
    if (engine::Text* t = Texts[a_szName]) t->SetPlainText(a_strText);
}

// A label that is missing reads as empty, which ValidateInput takes as "not picked yet".
std::string ViewVaccineInputDisease::TextOf(const char* a_szName) {
    engine::Text* t = Texts[a_szName];
    return t ? t->text() : "";
}

// Cleaned again on reading, so the stored text does not depend on the listener having run.
std::string ViewVaccineInputDisease::FieldText(const char* a_szName) {
    engine::InputField* f = InputFields[a_szName];
    return f ? CleanFieldText(f->text()) : "";
}

// Sets the text without a notification, so the listener from WireField does not run; the cleaning
// is therefore done here.
void ViewVaccineInputDisease::SetFieldText(const char* a_szName, const std::string& a_strText) {
    if (engine::InputField* f = InputFields[a_szName]) f->SetTextWithoutNotify(CleanFieldText(a_strText));
}

// The names in quotes are separate from the C++ ones; renaming a method in the class does not
// change the name it is registered under.
VESKO_COMPONENT(ViewVaccineInputDisease, .Base<HDicObject>()
                                             .Field("ViewComponent", &ViewVaccineInputDisease::ViewComponent)
                                             .Method("OnInit", &ViewVaccineInputDisease::OnInit)
                                             .Method("OnBtnEscape", &ViewVaccineInputDisease::OnBtnEscape)
                                             .Method("OnBtnBack", &ViewVaccineInputDisease::OnBtnBack)
                                             .Method("OnBtnNext", &ViewVaccineInputDisease::OnBtnNext)
                                             .Method("OnBtnDone", &ViewVaccineInputDisease::OnBtnDone));

}  // namespace vesko
