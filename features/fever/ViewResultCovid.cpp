// The companion-mode steps of the result screen (the "ViewResult_QV" template only).
#include <cctype>
#include <optional>
#include <string>

#include "app/core/diary/DBFever.h"
#include "app/core/diary/DiagnosisQuery.h"
#include "app/core/model/AppData.h"
#include "app/core/settings/DataManager.h"
#include "app/device/native/AlarmManager.h"
#include "features/fever/ViewResult.h"
#include "framework/core/data/HString.h"
#include "framework/core/data/HTime.h"
#include "framework/core/text/Language.h"
#include "framework/core/text/Locale.h"
#include "framework/ui/navigation/Navigation.h"
#include "platform/engine/ui/Button.h"

namespace vesko {

namespace {

constexpr const char* kMessageTable = "COVID19_DIAG_MESSAGES";

// Keeps the "yyyy-MM-dd" part of a "yyyy-MM-dd HH:mm:ss" text; anything shorter comes back whole,
// and an empty text stays empty.
std::string DateOnly(const std::string& a_strDateTime) { return a_strDateTime.substr(0, 10); }

// Whole days from the date text (its date part) to now; none when it cannot be read.
std::optional<int> WholeDaysSince(const std::string& a_strDate) {
    // Counting starts at midnight of the given day, whatever time the text held. Something dated
    // Monday 18:00 and read on Wednesday at 09:00 is 57 hours from that midnight, which gives 2.
    const std::optional<DateTime> from = HString::TryParseDateTime(DateOnly(a_strDate) + " 00:00:00");
    if (!from) return std::nullopt;
    return static_cast<int>((HTime::Now().ToLocalMilliseconds() - from->ToLocalMilliseconds()) / 86400000);
}

// Fills the cached table from the configuration list on first use and keys it by "ID", so later
// lookups need no scan. While the table is empty, each call tries again, which covers a list that
// arrives late.
HKeyValueData& MessageTable() {
    AppData& model = AppData::current();
    HKeyValueData& table = model.DataCache[kMessageTable];
    if (table.Count() == 0) {
        if (HKeyValueDataNode* list = model.Data["COVID19"].FindChild("DIAG_MESSAGES")) {
            for (int i = 0; i < list->Count(); ++i) {
                const HKeyValueDataNode::Ptr entry = (*list)[i];
                if (!entry) continue;
                const std::string id = DiagnosisQuery::Member(*entry, "ID");
                // The entry is cloned because it gets a second parent here; the configuration tree
                // keeps its own node. Entries without an ID could not be looked up and are left
                // out.
                if (!id.empty()) table.SetChild(id, entry->AllocClone());
            }
        }
    }
    return table;
}

// An unknown id and a missing key both give an empty text, so callers need no null checks.
std::string Member(HKeyValueData& a_table, const std::string& a_strId, const std::string& a_strKey) {
    const HKeyValueDataNode* entry = a_table.FindChild(a_strId);
    const HKeyValueDataNode* value = entry ? entry->FindChild(a_strKey) : nullptr;
    return value ? value->Value() : "";
}

}  // namespace

// Runs before UpdateView, so m_decoded is not filled yet. Only the "kr" locale has these areas;
// elsewhere they are hidden and no alarm is considered.
void ViewResult::OnInitCovid() {
    if (Locale::current() != "kr") {
        SetActive("IconAreaCovid", false);
        SetActive("InfoCovid", false);
        return;
    }
    MessageTable();
    bool fromTimeline = false;
    // The origin is taken from the delete button, which OnInit has shown only for the timeline.
    // Looking at an old entry again must not set an alarm.
    if (engine::Button* del = Buttons["BtnDelete"]) fromTimeline = del->object().activeSelf();
    if (!fromTimeline) CheckCovidAlarm();
}

// Works on what UpdateView has just decoded and drawn, and overrides parts of it, so it must stay
// that method's last step.
void ViewResult::OnUpdateViewCovid() {
    if (Locale::current() != "kr") {
        SetActive("IconAreaCovid", false);
        SetActive("InfoCovid", false);
        return;
    }
    AppDataCache& cache = AppData::current().DataCache;
    // Above the age of ten, icons 0 to 4 are swapped for the set five places further on: icon 2
    // becomes 7. Higher icons are kept.
    if (cache.SelBabyAge() > 10 && m_decoded.level.icon <= 4)
        SelectIndex("ImgIcon", m_decoded.level.icon + 5);
    SetActive("Info04", false);
    // Only a code of exactly ten fields carries a companion result. The nine fields UpdateView
    // insists on are enough for the plain screen, and the companion areas are then hidden.
    const bool companion = m_decoded.fields.size() == 10;
    SetActive("InfoCovid", companion);
    SetActive("IconAreaCovid", companion);
    if (!companion) return;

    // The tenth field is a level and a message id joined by a dash: "1-CV011" gives level "1" and
    // id "CV011".
    const std::vector<std::string> parts = ResultDecode::Split(m_decoded.fields[9], '-');
    const std::string level = parts[0];
    const std::string id = parts.size() > 1 ? parts[1] : "";
    static constexpr const char* kTitles[] = {"covid_result_low1", "covid_result_medium1",
                                              "covid_result_high1"};
    static constexpr const char* kLines[] = {"covid_result_low2", "covid_result_medium2",
                                             "covid_result_high2"};
    std::string firstLine;
    // The test admits only these three one-character texts, which keeps the index within the
    // arrays of three. Any other level leaves icon and title untouched and the first line empty.
    if (level == "0" || level == "1" || level == "2") {
        const int index = level[0] - '0';
        SelectIndex("ImgIconCovid", index);
        SelectIndex("TextResultCovid", index);
        SetText("TextResultCovid", Language::GetString(kTitles[index]));
        firstLine = Language::GetString(kLines[index]);
    }

    HKeyValueData& table = MessageTable();
    std::string prefix = Language::LANGUAGE_PREFIX();
    for (char& c : prefix) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    const HKeyValueDataNode::Ptr first = table[0];
    // The first entry decides the column for the whole table, so a new language has to be added to
    // that entry as well. Without its column, "MSG_EN" is used.
    const std::string key = first && first->ContainsKey("MSG_" + prefix) ? "MSG_" + prefix : "MSG_EN";
    std::string message = Member(table, id, key);

    // Two queries lead to the day count: the newest record with data_2 equal to 1, then the newest
    // one with data_2 equal to 0 or 10 whose data_3 comes after the first one's. The days since
    // that second data_3 replace "{n}".
    if (id == "CV011") {
        DBFever& diary = *AppData::current().dbFever;
        const int64_t baby = cache.SelBabyID();
        const HKeyValueDataNode::Ptr onset = diary.GetCovidRecordDataItems(
            baby, "data_1='1' and data_2='1'", "order by date desc limit 0, 1")[0];
        if (onset) {
            const HKeyValueDataNode::Ptr later = diary.GetCovidRecordDataItems(
                baby,
                DBFever::Where("data_1='1' and (data_2='0' OR data_2='10') and data_3>?",
                               {DBFever::StoredText(DateOnly(DiagnosisQuery::Member(*onset, "data_3")))}),
                "order by date desc limit 0, 1")[0];
            if (later)
                if (const std::optional<int> days = WholeDaysSince(DiagnosisQuery::Member(*later, "data_3")))
                    HString::ReplaceAll(message, "{n}", std::to_string(*days));
        }
    } else if (id == "CV031") {
        // Counts down from seven days after the newest record that has symptoms; an empty data_6
        // does not qualify. A record dated three days ago puts 4 into the message, one dated seven
        // days ago puts 0.
        DBFever& diary = *AppData::current().dbFever;
        const HKeyValueDataNode::Ptr symptom = diary.GetCovidSymptomDataItems(
            cache.SelBabyID(),
            DBFever::Where("date>=? and data_6<>''",
                           {DBFever::StoredText(HString::ToDateTimeToA(HTime::Now().AddDays(-7)))}),
            "order by date desc limit 0, 1")[0];
        if (symptom)
            if (const std::optional<int> days = WholeDaysSince(DiagnosisQuery::Member(*symptom, "date")))
                HString::ReplaceAll(message, "{n}", std::to_string(7 - *days));
    }
    SetText("TextMessageCovid", firstLine + "\n" + message);
}

// Sets a reminder only when each condition holds: no alarm date stored for this child, a companion
// result whose message has "TEST_REC" set to "Y", no matching test record in the last 14 days, and
// a readable record date. Failing one ends the check silently.
void ViewResult::CheckCovidAlarm() {
    if (!m_dataCur) return;
    AppData& model = AppData::current();
    const int64_t baby = model.DataCache.SelBabyID();
    if (!DataManager::GetString("LATEST_ALARM_COVID_DATE_" + std::to_string(baby), "").empty()) return;
    // The code is split again from the record, because m_decoded is still empty when OnInitCovid
    // calls this.
    const std::vector<std::string> fields =
        ResultDecode::Split(DiagnosisQuery::Member(*m_dataCur, "data_1"), '_');
    if (fields.size() < 10) return;
    const std::vector<std::string> parts = ResultDecode::Split(fields[9], '-');
    if (parts.size() < 2 || Member(MessageTable(), parts[1], "TEST_REC") != "Y") return;
    // Cut to the day, so a test made at any hour of the day 14 days ago still counts as recent.
    const std::string since = DateOnly(HString::ToDateTimeToA(HTime::Now().AddDays(-14)));
    if (model.dbFever
            ->GetCovidRecordDataItems(
                baby, DBFever::Where("data_1='1' and data_3>=?", {DBFever::StoredText(since)}))
            .Count() > 0)
        return;
    const std::optional<DateTime> date =
        HString::TryParseDateTime(DiagnosisQuery::Member(*m_dataCur, "date"));
    if (!date) return;
    const HKeyValueDataNode::Ptr child = model.DataCache.SelBabyData();
    const std::string name = child ? DiagnosisQuery::Member(*child, "name") : "";
    // Counted from the record's date and not from the moment the screen opens. Test mode replaces
    // the 48 hours with one minute, so the alarm can be seen at once.
    DateTime at = date->AddHours(48);
    if (model.option.IsTestMode()) {
        at = date->AddMinutes(1);
        if (Navigation* nav = Navigation::current())
            nav->ShowToast("Test Mode 인 경우 1분 후 알람 설정", 3.0f, UIToast::TOAST_POS::POS_BOTTOM);
    }
    AlarmManager::SetCovidAlarm(at, baby, name, at);
}

}  // namespace vesko
