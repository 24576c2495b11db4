/*
 * Turns the JSON text of a report file into a list of usable records and two lists by type.
 * LoadAsync gets the text through the disk cache and has a worker parse it and call Sort, which
 * does the splitting and needs no file access itself. The caller resumes with the finished result
 * once the worker is done.
 */
#include "features/clinic/ReportFileH.h"

#include <memory>
#include <utility>

#include "framework/core/data/HString.h"
#include "framework/core/dispatch/HProcManager.h"

namespace vesko {

namespace {

const std::string& Field(const HKeyValueDataNode& a_node, const char* a_szKey) {
    static const std::string s_empty;
    const HKeyValueDataNode* node = a_node.FindChild(a_szKey);
    return node ? node->Value() : s_empty;
}

// A node without children, such as a plain text in the list, is refused before its fields are
// asked for.
bool Readable(const HKeyValueDataNode& a_record) {
    if (a_record.Count() == 0 || Field(a_record, "_id").empty()) return false;
    return HString::TryParseDateTime(Field(a_record, "date")).has_value();
}

}  // namespace

ReportFileH ReportFileH::Sort(HKeyValueData a_file) {
    ReportFileH out;
    out.file = std::move(a_file);
    // Stays null without a "DataList", and the loop then runs zero times.
    const HKeyValueDataNode::Ptr records =
        out.file.FindChild("DataList") ? out.file.GetChild("DataList") : nullptr;
    for (int i = 0; records && i < records->Count(); ++i) {
        HKeyValueDataNode::Ptr record = (*records)[i];
        if (!record || !Readable(*record)) {
            ++out.skipped;
            continue;
        }
        out.records.SetChild(record->Key(), record);
        const int type = HString::ToAtoi(Field(*record, "type"));
        // Records of types 1, 2 and 3 give three entries in records, one in fever and one in
        // reducer.
        if (type == 1) out.fever.SetChild(record->Key(), record);
        if (type == 2) out.reducer.SetChild(record->Key(), record);
    }
    return out;
}

engine::Task<std::optional<ReportFileH>> ReportFileH::LoadAsync(std::string a_strUrl) {
    auto fetching = HKeyValueData::LoadCachedTextFromUrlAsync(std::move(a_strUrl));
    std::optional<HKeyValueData::CachedText> file = co_await std::move(fetching);
    if (!file) co_return std::nullopt;
    // A file of thousands of records takes a frame or more to parse: the worker has it alone.
    struct Made {
        ReportFileH report;
        bool json = false;
    };
    // Shared by the worker's function and this coroutine, so it lives until the later of the two
    // lets go.
    auto made = std::make_shared<Made>();
    auto parse = HProcManager::RunAsync([made, json = std::move(file->text)] {
        HKeyValueData data;
        made->json = data.SetJsonString(json);
        made->report = Sort(std::move(data));
    });
    if (!co_await std::move(parse)) co_return std::nullopt;
    if (!made->json) HKeyValueData::DropCachedFile(file->path, "is not JSON");
    co_return std::move(made->report);
}

}  // namespace vesko
