#include "app/clinic/DataSyncManagerH.h"

#include <optional>
#include <set>
#include <string>
#include <utility>

#include "app/clinic/ApiManagerH.h"
#include "app/clinic/AppDataH.h"
#include "app/clinic/DBFeverH.h"
#include "app/core/diary/DBFever.h"
#include "app/core/sync/DataSyncManager.h"
#include "app/core/sync/DataSyncRows.h"
#include "framework/core/data/HString.h"
#include "framework/core/text/Language.h"
#include "platform/engine/Log.h"

namespace vesko {

namespace {

std::unique_ptr<DataSyncManagerH>& Slot() {
    static std::unique_ptr<DataSyncManagerH> s;
    return s;
}

std::string Member(const HKeyValueDataNode& a_node, std::string_view a_strKey) {
    const HKeyValueDataNode* member = a_node.FindChild(a_strKey);
    return member ? member->Value() : std::string();
}

// The row as it is written: a nested member (the server may send share_data as an object) keeps its JSON
// text, so nothing the viewer reads from it is lost. None for a row that is not an object.
HKeyValueDataNode::Ptr WritableRow(HKeyValueDataNode& a_row) {
    if (a_row.Type() != HKeyValueNodeType::Object || a_row.Count() == 0) return nullptr;
    HKeyValueDataNode::Ptr row = HKeyValueDataNode::Create();
    for (int i = 0; i < a_row.Count(); ++i) {
        const HKeyValueDataNode::Ptr member = a_row[i];
        if (!member) continue;
        row->SetChild(member->Key(), member->Count() > 0 ? member->ToJsonString() : member->Value());
    }
    return row;
}

// Hides the loading popup however the download ends.
struct LoadingShown {
    DataSyncView& view;
    ~LoadingShown() { view.HideLoading(); }
};

}  // namespace

DataSyncManagerH& DataSyncManagerH::current() {
    std::unique_ptr<DataSyncManagerH>& s = Slot();
    if (!s) s.reset(new DataSyncManagerH());
    return *s;
}

void DataSyncManagerH::ResetForTests() { Slot().reset(); }

DataSyncManagerH::DataSyncManagerH() : m_appData(&AppDataH::current()) {}

void DataSyncManagerH::OnInit() { m_appData = &AppDataH::current(); }

void DataSyncManagerH::SetView(std::shared_ptr<DataSyncView> a_view) { m_view = std::move(a_view); }

DataSyncView& DataSyncManagerH::View() {
    if (!m_view) m_view = DataSyncView::ViewStack();
    return *m_view;
}

engine::Task<bool> DataSyncManagerH::GetHospitalShareAsync() {
    const std::string id = m_appData->user.UserID;
    if (id.empty()) co_return false;
    // Held for the whole download: a sign-out meanwhile gives the model another one.
    const std::shared_ptr<DBFeverH> db = m_appData->dbFever;
    const std::string markKey = kMarkPrefix + id;
    auto readMark = db->GetStringAsync(markKey, "");
    const std::string mark = co_await readMark;
    // Only this download writes the mark; one that does not read as a time starts over from the beginning.
    const DateTime from = HString::TryParseDateTime(mark).value_or(DateTime::MinValue());
    const bool firstSync = from == DateTime::MinValue();

    auto call = ApiManagerH::current().GetHospitalShareAsync(from, firstSync);
    const std::string reply = co_await call;
    auto parse = HKeyValueData::FromJsonStringAsync(HString::ParsingXml(reply, "response").Str());
    HKeyValueData response = co_await parse;
    HKeyValueDataNode& root = *response.ToKeyValueDataNode();
    if (HString::ToAtoi(Member(root, "rc"), 0) != 1) co_return false;
    const int announced = HString::ToAtoi(Member(root, "data_cnt"), 0);
    HKeyValueDataNode* list = root.FindChild("data_list");
    if (!list || list->Type() != HKeyValueNodeType::Array) {
        if (announced < 1) co_return true;
        engine::Log::Error("DataSyncManagerH: the share reply's data_list is no list; nothing is written");
        co_return false;
    }
    // Only the rows present can be written, whatever the count says.
    const int total = list->Count();
    if (total < 1) co_return true;
    if (announced != total)
        engine::Log::Warning("DataSyncManagerH: the share reply announces " + std::to_string(announced) +
                             " rows and carries " + std::to_string(total));
    // A member the table has no column for (a field the server added) is dropped, not the whole download.
    auto readColumns =
        db->SelectQueryAsync("name", "", std::string("pragma_table_info('") + DBFeverH::SHARE_TABLE + "')");
    std::optional<HKeyValueData> columnRows = co_await readColumns;
    std::set<std::string> columns;
    if (columnRows)
        for (int i = 0; i < columnRows->Count(); ++i)
            if (const auto row = (*columnRows)[i]) columns.insert(Member(*row, "name"));
    if (!columns.count("_id")) {
        engine::Log::Error("DataSyncManagerH: the share table's columns cannot be read; nothing is written");
        co_return false;
    }
    DataSyncRows::Dropped dropped;

    DataSyncView& view = View();
    view.ShowLoading();
    LoadingShown shown{view};
    const std::string progress = Language::GetString("LOADING_DATA_SYNC_PROGRESS");
    const std::string maxText = std::to_string(total);
    DateTime newest = from;
    DataSyncRows::Batch batch;
    auto fail = [&](const std::string& a_strWhy) {
        engine::Log::Error("DataSyncManagerH: " + a_strWhy + "; the download mark stays at \"" + mark + "\"");
    };
    for (int i = 0; i < total; ++i) {
        std::string message = progress;
        HString::ReplaceAll(message, "[CUR]", std::to_string(i + 1));
        HString::ReplaceAll(message, "[MAX]", maxText);
        view.SetLoadingMessage(message);
        // A malformed row is dropped; the others are written, so that one bad row never holds back the rest.
        const auto drop = [&](const char* a_szWhy) {
            engine::Log::Warning("DataSyncManagerH: share row " + std::to_string(i + 1) + " of " + maxText +
                                 " dropped: " + a_szWhy);
        };
        const HKeyValueDataNode::Ptr incoming = (*list)[i];
        const HKeyValueDataNode::Ptr whole = incoming ? WritableRow(*incoming) : nullptr;
        const HKeyValueDataNode::Ptr row =
            whole ? DataSyncRows::OnlyColumns(*whole, columns, dropped) : nullptr;
        if (!row) {
            drop("it is no object");
            continue;
        }
        const std::optional<int64_t> id = DBFever::ParseId(Member(*row, "_id"));
        if (!id || *id <= 0) {
            drop("its _id is no positive integer");
            continue;
        }
        const std::optional<DateTime> stamp = HString::TryParseDateTime(Member(*row, "update_date"));
        if (!stamp) {
            drop("its update_date is no time");
            continue;
        }
        const std::string rowId = std::to_string(*id);
        row->SetChild("_id", rowId);
        if (*stamp > newest) newest = *stamp;
        // A second row of one id in a reply replaces the first: in the batch, or by the later statement.
        if (!batch.Fits(*row)) {
            auto write = db->InsertMultiRowsQueryAsync(batch.Take(), DBFeverH::SHARE_TABLE, true, true);
            if (!co_await write) {
                fail("a batch of share rows was not written");
                co_return false;
            }
        }
        batch.Add(rowId, row);
        if (batch.Count() >= kRowsPerStatement) {
            auto write = db->InsertMultiRowsQueryAsync(batch.Take(), DBFeverH::SHARE_TABLE, true, true);
            if (!co_await write) {
                fail("a batch of share rows was not written");
                co_return false;
            }
        }
    }
    if (batch.Count() > 0) {
        auto write = db->InsertMultiRowsQueryAsync(batch.Take(), DBFeverH::SHARE_TABLE, true, true);
        if (!co_await write) {
            fail("a batch of share rows was not written");
            co_return false;
        }
    }
    DataSyncRows::LogDropped("share rows", dropped);
    auto store = db->SetStringAync(markKey, HString::ToDateTimeToA(newest));
    if (!co_await store) {
        fail("the new mark was not stored");
        co_return false;
    }
    co_return true;
}

}  // namespace vesko
