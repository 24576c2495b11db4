#pragma once

#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "framework/core/data/HKeyValueData.h"
#include "platform/engine/Task.h"

namespace vesko {

// How the data sync reads the server's replies and the rows in them. Every downloaded row is outside input:
// it keeps only the members that are columns of its table, and a row whose ids are no positive integers is
// dropped.
class DataSyncRows {
public:
    // The JSON object between "<response>" and "</response>"; empty for a reply without one.
    static HKeyValueData Response(const std::string& a_strReply);
    // Response read on a worker: a records reply is hundreds of kilobytes, more than a frame to parse. Empty
    // when the work fails.
    static engine::Task<HKeyValueData> ResponseAsync(std::string a_strReply);
    // Frees a reply's tree on a worker: thousands of rows' nodes are more than a frame to free. The tree is
    // freed where the worker queue's item ends should the worker never run it.
    static void FreeOnWorker(HKeyValueData&& a_tree);
    // The reply was accepted: rc 1.
    static bool Accepted(const HKeyValueData& a_response);
    static std::string Member(const HKeyValueDataNode& a_row, std::string_view a_strKey);

    // What reducing a batch of rows dropped, for one log line per sync.
    struct Dropped {
        int nMembers = 0;
        int nRows = 0;
    };
    // A copy of the row with the table's columns only (text values; members holding objects are dropped);
    // none when its _id (or, for a record, its baby_id) is no positive integer: ids below 1 are the device's
    // own, of rows not uploaded yet, and no server row may take their place.
    static HKeyValueDataNode::Ptr ServerRow(HKeyValueDataNode& a_row, const std::set<std::string>& a_columns,
                                            bool a_bRecord, Dropped& a_dropped);
    // A copy of the row (text members) with only the members that are columns of its table; the others are
    // counted. The
    // clinic edition's share download keeps its rows by the same rule.
    static HKeyValueDataNode::Ptr OnlyColumns(HKeyValueDataNode& a_row,
                                              const std::set<std::string>& a_columns, Dropped& a_dropped);
    // The log line of what was dropped, when anything was.
    static void LogDropped(const char* a_szWhat, const Dropped& a_dropped);

    // Rows for one multi-row statement, keyed by id. The statement takes its columns from its first row, so
    // a row with other members does not fit: it starts the next batch, or its members would be lost.
    class Batch {
    public:
        bool Fits(HKeyValueDataNode& a_row) const;
        // A row of an id already here replaces it.
        void Add(const std::string& a_strId, HKeyValueDataNode::Ptr a_row);
        int Count() const { return m_rows->Count(); }
        // The rows, leaving the batch empty.
        HKeyValueDataNode::Ptr Take();

    private:
        static std::vector<std::string> ColumnsOf(HKeyValueDataNode& a_row);
        HKeyValueDataNode::Ptr m_rows = HKeyValueDataNode::Create();
        std::vector<std::string> m_columns;
    };
};

}  // namespace vesko
