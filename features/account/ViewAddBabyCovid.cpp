// The companion-mode questions of the child profile (template "ViewAddBaby_QV" only): the test question, its
// result and its date, kept as the child's type-101 record.

#include <memory>
#include <optional>
#include <string>

#include "app/core/diary/DBFever.h"
#include "app/core/model/AppData.h"
#include "features/account/ChildProfileRules.h"
#include "features/account/ViewAddBaby.h"
#include "framework/core/data/HString.h"
#include "framework/core/data/HTime.h"
#include "framework/core/text/Language.h"
#include "framework/ui/navigation/Navigation.h"
#include "framework/ui/pickers/PopupDatePicker.h"
#include "framework/ui/widgets/HColorSelector.h"
#include "framework/ui/widgets/HDicMark.h"
#include "framework/ui/widgets/ToggleButton.h"
#include "framework/ui/widgets/ToggleButtonSelector.h"
#include "platform/engine/Log.h"
#include "platform/engine/Object.h"
#include "platform/engine/ui/Button.h"
#include "platform/engine/ui/Text.h"

namespace vesko {

namespace {

// Shows, restores, checks and stores the extra answers that the child profile asks for on the
// companion template. OnInitCovid wires the widgets and loads an earlier record; from then on the
// two selectors and m_dateCovid hold the answers while the user edits. CheckCovid tests them, and
// OnSaveCovid copies them into the record and writes it through the diary. Whether InputBox2 is
// active decides if the check and the save do anything, so OnInitCovid has to run before either.
// New records get the type below.
constexpr int kCovidRecordType = 101;

// Midnight of the current day, the same form without a time of day that ApplyCovidDate stores.
DateTime Today() {
    const DateTime now = HTime::Now();
    return DateTime(now.Year(), now.Month(), now.Day());
}

std::string DateText(const DateTime& a_date) { return HString::ToDateTimeToA(a_date).substr(0, 10); }

// A missing member gives a_nDefault. The callers here pass -1, the value that stands for an
// unanswered question.
int IntMember(const HKeyValueDataNode& a_row, const char* a_szKey, int a_nDefault) {
    const HKeyValueDataNode* child = a_row.FindChild(a_szKey);
    return child ? HString::ToAtoi(child->Value(), a_nDefault) : a_nDefault;
}

std::string TextMember(const HKeyValueDataNode& a_row, const char* a_szKey) {
    const HKeyValueDataNode* child = a_row.FindChild(a_szKey);
    return child ? child->Value() : "";
}

ToggleButtonSelector* SelectorOf(HDicMark* a_mark) {
    return a_mark ? a_mark->object().GetComponent<ToggleButtonSelector>() : nullptr;
}

}  // namespace

void ViewAddBaby::OnInitExt() {
    if (IsCompanion()) OnInitCovid();
}

void ViewAddBaby::OnUpdateViewExt() {
    if (IsCompanion()) OnUpdateViewCovid();
}

// True only when OnSaveCovid has written a record; the plain template answers false without
// touching the diary.
engine::Task<bool> ViewAddBaby::OnBtnDoneExt() {
    if (!IsCompanion()) co_return false;
    co_return co_await OnSaveCovid();
}

// Needs m_babyDataCur and m_dateBirthday to be filled already: the first gives the child id for
// the lookup below, the second decides whether L5 is shown.
void ViewAddBaby::OnInitCovid() {
    m_btnSelCovidQ1.Reset(SelectorOf(DicMarks["BtnSelL11"]));
    m_btnSelCovidQ2.Reset(SelectorOf(DicMarks["BtnSelL12"]));
    m_textCovidDate.Reset(Texts["TextDateCovid"]);
    const engine::Ref<ViewAddBaby> self(this);
    if (engine::Button* date = Buttons["BtnDateCovid"])
        date->onClick().AddListener([self] {
            if (ViewAddBaby* v = self.Get()) v->OnBtnDateCovid();
        });
    // Today is the fallback, kept until a stored date is restored below or the user picks another.
    m_dateCovid = Today();
    if (ToggleButtonSelector* q1 = m_btnSelCovidQ1.Get())
        q1->OnSelectorChanged.AddListener(
            [self](int a_nIndex, const std::vector<engine::Ref<ToggleButton>>&) {
                // Only index 1 of the first question opens L12 and L13; changing to another index
                // hides them again.
                if (ViewAddBaby* v = self.Get()) {
                    v->SetMarkActive("L12", a_nIndex == 1);
                    v->SetMarkActive("L13", a_nIndex == 1);
                }
            });
    SetMarkActive("L12", false);
    SetMarkActive("L13", false);
    // In mode "Modify" the box stays hidden. CovidShown reads this state, so that mode neither
    // checks nor saves the answers, although the block below still loads them.
    SetMarkActive("InputBox2", m_nViewMode == kModeAdd || m_nViewMode == kModeCovid);
    ShowCovidDate();

    // True for both edit modes, 1 and 11, since each leaves 1 when divided by 10; mode "Add" (0)
    // has no earlier record to load.
    if (m_nViewMode % 10 == 1) {
        if (const HKeyValueDataNode::Ptr* item = Params.TryGet<HKeyValueDataNode::Ptr>("DataItem");
            item && *item) {
            m_dataCurCovid = *item;
        } else if (const std::shared_ptr<DBFever> diary = AppData::current().dbFever) {
            const int64_t child =
                DBFever::ParseId(TextMember(*m_babyDataCur.ToKeyValueDataNode(), "_id")).value_or(0);
            // Without a "DataItem" in the bag, the child's newest record by date is edited, so at
            // most one row is asked for.
            HKeyValueData rows = diary->GetCovidRecordDataItems(child, "", "order by date desc limit 0, 1");
            // Null here makes OnSaveCovid create a new record instead of changing one.
            m_dataCurCovid = rows.Count() > 0 ? rows[0] : nullptr;
        }
        if (m_dataCurCovid) {
            const int q1 = IntMember(*m_dataCurCovid, "data_1", -1);
            // A record without data_1 gives -1 and leaves the selectors and today's date as they
            // were set above.
            if (q1 >= 0) {
                if (ToggleButtonSelector* sel = m_btnSelCovidQ1.Get()) sel->Select(q1, true);
                if (q1 == 1) {
                    SetMarkActive("L12", true);
                    SetMarkActive("L13", true);
                }
                const int q2 = IntMember(*m_dataCurCovid, "data_2", -1);
                // The stored date is restored only along with an answer to the second question; a
                // text that gives no date leaves m_dateCovid at today.
                if (q2 >= 0) {
                    if (ToggleButtonSelector* sel = m_btnSelCovidQ2.Get()) sel->Select(q2, true);
                    if (const std::optional<DateTime> date =
                            ChildProfileRules::Birthday(TextMember(*m_dataCurCovid, "data_3")))
                        m_dateCovid = *date;
                }
                ShowCovidDate();
            }
        }
    }
    OnUpdateViewCovid();
}

void ViewAddBaby::ShowCovidDate() {
    if (engine::Text* text = m_textCovidDate.Get()) {
        text->SetText(DateText(m_dateCovid));
        // Index 1 also marks the date as entered: OnSaveCovid stores an empty date unless this
        // selector stands at 1.
        if (HColorSelector* color = text->object().GetComponent<HColorSelector>()) color->Select(1);
    }
}

void ViewAddBaby::OnUpdateViewCovid() {
    SetMarkActive("L3", true);
    SetMarkActive("L4", true);
    // Depends on the birthday, so ApplyBirthday calls this method again after each accepted
    // change.
    SetMarkActive("L5", ChildProfileRules::UnderTenYears(m_dateBirthday, HTime::Now()));
}

void ViewAddBaby::OnBtnDateCovid() {
    Navigation* nav = Navigation::current();
    if (!nav) return;
    const engine::Ref<ViewAddBaby> self(this);
    nav->PushPopupDatePicker(
        m_dateCovid,
        [self](PopupDatePicker::ResultCode a_code, DateTime a_picked) {
            ViewAddBaby* v = self.Get();
            if (v && a_code == PopupDatePicker::ResultCode::OK) v->ApplyCovidDate(a_picked);
        },
        PopupDatePicker::PickerType::DATE, Language::GetString("BTN_OK"),
        Language::GetString("BTN_CANCEL_BLANK"), "", false);
}

void ViewAddBaby::ApplyCovidDate(const DateTime& a_dtPicked) {
    Navigation* nav = Navigation::current();
    // Compared with the current moment, not the day: at 15:00, today's midnight passes and
    // tomorrow's is refused.
    if (a_dtPicked > HTime::Now()) {
        if (nav) nav->PushPopupAlert(Language::GetString("over_time"), {}, "", Language::GetString("BTN_OK"));
        return;
    }
    m_dateCovid = DateTime(a_dtPicked.Year(), a_dtPicked.Month(), a_dtPicked.Day());
    ShowCovidDate();
    if (nav) nav->EnableFlexibleFrameRate();
}

bool ViewAddBaby::CovidShown() {
    if (!IsCompanion()) return false;
    // The box's own active flag is the one source for this, so hiding InputBox2 also switches off
    // the check and the save.
    HDicMark* box = DicMarks["InputBox2"];
    return box && box->object().activeSelf();
}

bool ViewAddBaby::CheckCovid() {
    if (!CovidShown()) return true;
    const ToggleButtonSelector* q1 = m_btnSelCovidQ1.Get();
    const ToggleButtonSelector* q2 = m_btnSelCovidQ2.Get();
    const int a1 = q1 ? q1->SelectedIndex() : -1;
    const int a2 = q2 ? q2->SelectedIndex() : -1;
    // The second answer counts only when the first is 1. So 0 and -1 pass, 1 and 2 pass, but 1 and
    // -1 or a first answer of -1 bring up the alert. OnSaveCovid does not repeat this test and
    // would write the -1.
    if (a1 >= 0 && (a1 != 1 || a2 >= 0)) return true;
    if (Navigation* nav = Navigation::current())
        nav->PushPopupAlert(Language::GetString("INPUT_ALL_ITEM"), {}, "", Language::GetString("BTN_OK"));
    return false;
}

engine::Task<bool> ViewAddBaby::OnSaveCovid() {
    if (!CovidShown()) co_return false;
    // A missing selector counts as -1, the same value IntMember gives for a missing member, so the
    // two compare as equal below.
    const int a1 = m_btnSelCovidQ1 ? m_btnSelCovidQ1->SelectedIndex() : -1;
    const int a2 = m_btnSelCovidQ2 ? m_btnSelCovidQ2->SelectedIndex() : -1;
    std::string date;
    if (engine::Text* text = m_textCovidDate.Get())
        if (HColorSelector* color = text->object().GetComponent<HColorSelector>();
            color && color->SelectedIndex() == 1)
            date = DateText(m_dateCovid);
    const std::shared_ptr<DBFever> diary = AppData::current().dbFever;
    if (!diary) co_return false;

    HKeyValueDataNode::Ptr record = m_dataCurCovid;
    if (record) {
        // Unchanged answers cause no write and no callback. False therefore means that nothing was
        // written, not that something failed.
        if (IntMember(*record, "data_1", -1) == a1 && IntMember(*record, "data_2", -1) == a2 &&
            TextMember(*record, "data_3") == date)
            co_return false;
    } else {
        record = diary->NewMDDataItem(kCovidRecordType);
        // The record belongs to the child on this screen, which is not always the selected one.
        HKeyValueDataNode& child = *m_babyDataCur.ToKeyValueDataNode();
        record->SetChild("baby_id", TextMember(child, "_id"));
        if (const HKeyValueDataNode* weight = child.FindChild("weight"))
            record->SetChild("weight", weight->Value());
        // The moment the record is created, set only for a new one. It is separate from data_3,
        // the date chosen on this screen, and a later edit leaves it alone.
        record->SetChild("date", HString::ToDateTimeToA(HTime::Now()));
    }
    record->SetChild("data_1", std::to_string(a1));
    record->SetChild("data_2", std::to_string(a2));
    record->SetChild("data_3", date);
    if (!co_await diary->UpdateMDDataItemAsync(record)) {
        engine::Log::Error("ViewAddBaby: the companion record could not be written");
        co_return false;
    }
    // Kept once the write has succeeded, so that a further save on this screen changes the new
    // record instead of adding a second one.
    m_dataCurCovid = record;
    ProcCallback(HParams().SetBool("UPDATED", true));
    co_return true;
}

}  // namespace vesko
