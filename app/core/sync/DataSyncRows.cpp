/*
 * Turns the server's replies into rows that can be stored. A reply's text is cut down to its JSON
 * and parsed, on a worker when it is large, and its rc decides whether it counts as accepted. Each
 * row is then checked for usable ids, stripped of nested members and reduced to the table's
 * columns, while a Dropped passed along by the caller adds up the losses for one log line. Batch
 * groups the reduced rows by identical column lists; callers ask Fits before Add and collect the
 * rows with Take.
 */
#include "app/core/sync/DataSyncRows.h"

#include <memory>
#include <utility>

#include "app/core/diary/DBFever.h"
#include "framework/core/data/HString.h"
#include "framework/core/dispatch/HProcManager.h"
#include "platform/engine/Log.h"

namespace vesko {

HKeyValueData DataSyncRows::Response(const std::string& a_strReply) {
    const std::string json = HString::ParsingXml(a_strReply, "response").Str();
    if (json.empty()) return HKeyValueData();
    return HKeyValueData::FromJsonString(json);
}

engine::Task<HKeyValueData> DataSyncRows::ResponseAsync(std::string a_strReply) {
    // Held in shared state: the tree is handed over whole once the worker is done with it.
    auto response = std::make_shared<HKeyValueData>();
    // The reply is moved into the work item, so the worker does not depend on this coroutine's
    // parameter.
    auto work =
        HProcManager::RunAsync([response, reply = std::move(a_strReply)] { *response = Response(reply); });
    co_await work;
    co_return std::move(*response);
}

void DataSyncRows::FreeOnWorker(HKeyValueData&& a_tree) {
    auto held = std::make_shared<HKeyValueData>(std::move(a_tree));
    HProcManager::RunInThread([held]() mutable { held.reset(); });
}

bool DataSyncRows::Accepted(const HKeyValueData& a_response) {
    const HKeyValueDataNode* rc = a_response.FindChild("rc");
    // A missing or unreadable rc reads as 0 and so counts as refused.
    return rc && HString::ToAtoi(rc->Value(), 0) == 1;
}

std::string DataSyncRows::Member(const HKeyValueDataNode& a_row, std::string_view a_strKey) {
    const HKeyValueDataNode* node = a_row.FindChild(a_strKey);
    return node ? node->Value() : std::string();
}

HKeyValueDataNode::Ptr DataSyncRows::ServerRow(HKeyValueDataNode& a_row,
                                               const std::set<std::string>& a_columns, bool a_bRecord,
                                               Dropped& a_dropped) {
    const auto positive = [&](const char* a_szKey) {
        // A missing id, "abc", "0" and "-3" all fail this test.
        const std::optional<int64_t> id = DBFever::ParseId(Member(a_row, a_szKey));
        return id && *id > 0;
    };
    if (!positive("_id") || (a_bRecord && !positive("baby_id"))) {
        ++a_dropped.nRows;
        return nullptr;
    }
    HKeyValueDataNode::Ptr row = HKeyValueDataNode::Create();
    for (int i = 0; i < a_row.Count(); ++i) {
        const HKeyValueDataNode::Ptr member = a_row[i];
        if (!member) continue;
        // Nested members are counted here and left out of the copy, so OnlyColumns below does not
        // count them a second time.
        if (member->Count() > 0) {
            ++a_dropped.nMembers;
            continue;
        }
        row->SetChild(member->Key(), member->Value());
    }
    return OnlyColumns(*row, a_columns, a_dropped);
}

HKeyValueDataNode::Ptr DataSyncRows::OnlyColumns(HKeyValueDataNode& a_row,
                                                 const std::set<std::string>& a_columns, Dropped& a_dropped) {
    HKeyValueDataNode::Ptr row = HKeyValueDataNode::Create();
    for (int i = 0; i < a_row.Count(); ++i) {
        const HKeyValueDataNode::Ptr member = a_row[i];
        if (!member) continue;
        if (!a_columns.count(member->Key())) {
            ++a_dropped.nMembers;
            continue;
        }
        row->SetChild(member->Key(), member->Value());
    }
    return row;
}

void DataSyncRows::LogDropped(const char* a_szWhat, const Dropped& a_dropped) {
    if (a_dropped.nMembers == 0 && a_dropped.nRows == 0) return;
    engine::Log::Warning(std::string("DataSyncManager: downloaded ") + a_szWhat + ": dropped " +
                         std::to_string(a_dropped.nRows) + " rows without positive integer ids and " +
                         std::to_string(a_dropped.nMembers) + " members that are no columns");
}

std::vector<std::string> DataSyncRows::Batch::ColumnsOf(HKeyValueDataNode& a_row) {
    std::vector<std::string> names;
    for (int i = 0; i < a_row.Count(); ++i)
        if (const auto member = a_row[i]) names.push_back(member->Key());
    return names;
}

bool DataSyncRows::Batch::Fits(HKeyValueDataNode& a_row) const {
    // The order of the names matters as well: a row with baby_id, date does not fit a batch begun
    // with date, baby_id.
    return m_rows->Count() == 0 || ColumnsOf(a_row) == m_columns;
}

void DataSyncRows::Batch::Add(const std::string& a_strId, HKeyValueDataNode::Ptr a_row) {
    if (!a_row) return;
    if (m_rows->Count() == 0) m_columns = ColumnsOf(*a_row);
    m_rows->RemoveKey(a_strId);
    m_rows->SetChild(a_strId, a_row);
}

HKeyValueDataNode::Ptr DataSyncRows::Batch::Take() {
    HKeyValueDataNode::Ptr rows = std::move(m_rows);
    // A fresh node has to go in at once, since Fits, Add and Count use m_rows without testing it.
    m_rows = HKeyValueDataNode::Create();
    m_columns.clear();
    return rows;
}

}  // namespace vesko
