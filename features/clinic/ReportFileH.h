#pragma once

#include <optional>
#include <string>

#include "framework/core/data/HKeyValueData.h"
#include "platform/engine/Task.h"

namespace vesko {

// A report file of the parents' export as the clinic viewer's pane reads it: the whole file and its
// readable records (an object with an "_id" and a date that reads), in the file's order, with the fever
// ("type" 1) and the reducer ("type" 2) records among them.
struct ReportFileH {
    HKeyValueData file;
    HKeyValueData records;
    HKeyValueData fever;
    HKeyValueData reducer;
    // Records of "DataList" left out as unreadable.
    int skipped = 0;

    // Sorts the records of the file's "DataList" (none without one).
    static ReportFileH Sort(HKeyValueData a_file);
    // The file at the address through the disk cache (downloaded into it when missing), parsed and sorted on
    // a worker. None when it cannot be had or read; a cached file that is empty, unreadable or not JSON is
    // dropped from the cache (logged) so that the next read downloads it again, and one that is not JSON
    // answers what of it parsed.
    static engine::Task<std::optional<ReportFileH>> LoadAsync(std::string a_strUrl);
};

}  // namespace vesko
