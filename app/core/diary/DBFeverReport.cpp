// The report detail list and the report export file. The export is read by the clinic edition, so its
// names, member order and string-only values are a file format.
#include <algorithm>
#include <atomic>
#include <map>
#include <memory>
#include <vector>

#include "app/core/diary/DBFever.h"
#include "framework/core/data/HString.h"
#include "framework/core/data/HTime.h"
#include "framework/core/dispatch/HProcManager.h"
#include "framework/core/resources/HResLoader.h"
#include "platform/engine/Log.h"

namespace vesko {

namespace {

constexpr int32_t kReading = 1;
constexpr int32_t kResult = 3;
constexpr int32_t kCompanionRecord = 101;
constexpr int32_t kCompanionSymptom = 102;
// Rows of the export: the whole period in one page.
constexpr int32_t kExportRowCount = 99999999;
// Group ids bound in one companion query, well below the engine's limit of bound values.
constexpr size_t kGroupsPerQuery = 400;

// Incremented before each export, on the main thread, for the life of the process.
std::atomic<int> s_nExportCount{0};

std::string Member(HKeyValueDataNode& a_row, std::string_view a_strKey) {
    const HKeyValueDataNode* child = a_row.FindChild(a_strKey);
    return child ? child->Value() : std::string();
}

// A companion-mode result's code has exactly ten "_" fields, the tenth holding "CV".
std::string ResultSubtype(std::string_view a_strCode) {
    size_t fields = 1;
    size_t tenth = std::string_view::npos;
    for (size_t i = 0; i < a_strCode.size(); ++i) {
        if (a_strCode[i] != '_') continue;
        if (++fields == 10) tenth = i + 1;
    }
    if (fields == 10 && a_strCode.substr(tenth).find("CV") != std::string_view::npos) return "100";
    return "3";
}

// The newest live row of each group among the child's rows of the type, by group id.
std::map<std::string, HKeyValueDataNode::Ptr> NewestOfGroups(DBFever& a_db, int32_t a_nType,
                                                             int64_t a_nBabyID,
                                                             const std::vector<std::string>& a_groups) {
    std::map<std::string, HKeyValueDataNode::Ptr> newest;
    for (size_t start = 0; start < a_groups.size(); start += kGroupsPerQuery) {
        const size_t end = std::min(a_groups.size(), start + kGroupsPerQuery);
        std::string text = "group_id in (";
        SqlParams params;
        for (size_t i = start; i < end; ++i) {
            text += (i == start) ? "?" : ",?";
            params.push_back(DBFever::StoredText(a_groups[i]));
        }
        text += ")";
        HKeyValueData rows = a_db.GetMDDataItems(a_nType, a_nBabyID, DBFever::Where(text, std::move(params)),
                                                 "order by date desc");
        for (int i = 0; i < rows.Count(); ++i) {
            HKeyValueDataNode::Ptr row = rows[i];
            newest.try_emplace(Member(*row, "group_id"), row);
        }
    }
    return newest;
}

engine::Task<std::string> WriteExport(engine::Task<HKeyValueData> a_child, engine::Task<HKeyValueData> a_list,
                                      int64_t a_nBabyID, std::string a_strShareDate, std::string a_strPath) {
    if (a_strPath.empty()) co_return "";
    // g++ 12 may destroy temporaries of a co_await expression twice: the awaitables are named beforehand.
    HKeyValueData children = co_await a_child;
    if (children.Count() == 0) {
        engine::Log::Warning("DBFever: no live child " + std::to_string(a_nBabyID) + " to export");
        co_return "";
    }
    HKeyValueDataNode::Ptr child = children[0];
    HKeyValueData list = co_await a_list;

    HKeyValueData tree;
    HKeyValueDataNode& info = tree["BabyInfo"];
    for (const char* key : {"name", "birthday", "gender", "weight", "convulsion"})
        info.SetChild(key, Member(*child, key));
    info.SetChild("sharedate", std::move(a_strShareDate));
    // Without rows the list's root is a leaf and is written as "".
    tree.SetChild("DataList", list.ToKeyValueDataNode());

    // Hundreds of rows cost a frame milliseconds to write out and as many to free: both go on a worker.
    struct Held {
        HKeyValueData tree, list;
        std::vector<uint8_t> bytes;
    };
    auto held = std::make_shared<Held>(Held{std::move(tree), std::move(list), {}});
    auto write = HProcManager::RunAsync([held] {
        const std::string json = held->tree.ToJsonString();
        held->bytes.assign(json.begin(), json.end());
        held->tree = HKeyValueData();
        held->list = HKeyValueData();
    });
    const bool written = co_await write;
    if (!written) {
        engine::Log::Error("DBFever: the report export " + a_strPath + " could not be written out");
        co_return "";
    }
    auto save = HResLoader::SaveFileToStorageAsync(std::move(held->bytes), a_strPath);
    std::string saved = co_await save;
    if (saved.empty()) engine::Log::Error("DBFever: the report export " + a_strPath + " was not written");
    co_return saved;
}

}  // namespace

HKeyValueData DBFever::GetReportDetailDataList(int64_t a_nBabyID, const DateTime& a_dtFrom,
                                               const DateTime& a_dtTo, int32_t a_nFirstRow,
                                               int32_t a_nRowCount) {
    // Rows stored with a NULL group id read as "", so they count as ungrouped here too.
    const Where filter(
        "((type <> 5 and type <> 7 and type < 10) or (type = 101 and ifnull(group_id,'')='')) and "
        "(date>=? and date<=?)",
        {StoredText(HString::ToDateTimeToA(a_dtFrom)), StoredText(HString::ToDateTimeToA(a_dtTo))});
    HKeyValueData list = GetMDDataItems(
        0, a_nBabyID, filter,
        "order by date desc limit " + std::to_string(a_nFirstRow) + "," + std::to_string(a_nRowCount));

    std::vector<HKeyValueDataNode::Ptr> readings;
    std::vector<std::string> groups;
    for (int i = 0; i < list.Count(); ++i) {
        HKeyValueDataNode::Ptr row = list[i];
        const std::optional<int64_t> type = ParseId(Member(*row, "type"));
        if (type == kResult) row->SetChild("subtype", ResultSubtype(Member(*row, "data_1")));
        if (type != kReading) continue;
        std::string group = Member(*row, "group_id");
        if (group.empty()) continue;
        readings.push_back(row);
        groups.push_back(std::move(group));
    }
    if (readings.empty()) return list;

    // One query per type for the whole page rather than two per reading.
    const auto records = NewestOfGroups(*this, kCompanionRecord, a_nBabyID, groups);
    const auto symptoms = NewestOfGroups(*this, kCompanionSymptom, a_nBabyID, groups);
    for (size_t i = 0; i < readings.size(); ++i) {
        if (auto it = records.find(groups[i]); it != records.end())
            readings[i]->SetChild("covid_record", it->second);
        if (auto it = symptoms.find(groups[i]); it != symptoms.end())
            readings[i]->SetChild("covid_symptom", it->second);
    }
    return list;
}

engine::Task<std::string> DBFever::ExportReportDetailDataAsync(int64_t a_nBabyID, DateTime a_dtFrom,
                                                               DateTime a_dtTo) {
    // The number and the path are taken now, so an export that is never awaited or fails still uses its
    // number.
    const DateTime now = HTime::Now();
    const int number = ++s_nExportCount;
    std::string path =
        HResLoader::GetHomeDirPath("export_" + FileStamp(now) + std::to_string(number) + ".dat", ".Export");
    SqlParams params{int64_t{a_nBabyID}};
    return WriteExport(GetBabyItemsAsync(Where("is_delete=0 and _id=?", std::move(params))),
                       GetReportDetailDataListAsync(a_nBabyID, a_dtFrom, a_dtTo, 0, kExportRowCount),
                       a_nBabyID, HString::ToDateTimeToA(now), std::move(path));
}

void DBFever::ResetExportCounterForTests() { s_nExportCount = 0; }

}  // namespace vesko
