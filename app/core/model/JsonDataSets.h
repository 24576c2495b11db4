#pragma once

#include <functional>
#include <optional>
#include <string>

#include "framework/core/data/HKeyValueData.h"
#include "framework/core/data/HKeyValueDataDic.h"
#include "platform/engine/Task.h"

namespace vesko {

// The data sets both editions load at start: the configuration's "LOAD_JSON_DATA" names each set with its
// sources in order ("Res:" a packaged resource, "AppValue:" the address held by an app value, or an http(s)
// address; "[cc]" stands for the language prefix). Main thread only.
class JsonDataSets {
public:
    using LoadOne = std::function<engine::Task<std::optional<HKeyValueData>>(std::string, std::string)>;

    // Tries the sources of every configured set in order and stops at the first that loads; a set none
    // loads stays missing. Nothing is loaded without the node.
    static engine::Task<void> LoadAll(LoadOne a_load);
    // Loads one source into a_data under the name. None when the source is missing, empty or not JSON; the
    // set is then left as it was. The success and failure lines are written when a_bLog holds. The model
    // behind both references must outlive the task.
    static engine::Task<std::optional<HKeyValueData>> Load(HKeyValueDataDic& a_data,
                                                           const HKeyValueData& a_appValue,
                                                           std::string a_strName, std::string a_strUrl,
                                                           bool a_bLog);
};

}  // namespace vesko
