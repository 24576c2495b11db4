// The clinic edition's share download on the application's server.
#include <mutex>
#include <nlohmann/json.hpp>
#include <string>
#include <utility>

#include "tests/support/AppServer.h"

namespace vesko::test {

void AppServer::AddHospitalShare(Row a_row) {
    std::lock_guard guard(m_lock);
    const auto id = a_row.find("_id");
    if (id != a_row.end()) {
        for (Row& stored : m_hospitalShares) {
            const auto storedId = stored.find("_id");
            if (storedId != stored.end() && storedId->second == id->second) {
                stored = std::move(a_row);
                return;
            }
        }
    }
    m_hospitalShares.push_back(std::move(a_row));
}

ScriptedReply AppServer::HospitalShareReply(const ApiCall& a_call) const {
    const std::string from = a_call.Field("date_from").value_or("");
    nlohmann::ordered_json list = nlohmann::ordered_json::array();
    for (const Row& row : m_hospitalShares) {
        const auto stamp = row.find("update_date");
        // The stamps are "yyyy-MM-dd HH:mm:ss", so their texts sort as their times.
        if (!from.empty() && (stamp == row.end() || stamp->second <= from)) continue;
        nlohmann::ordered_json item = nlohmann::ordered_json::object();
        for (const auto& [name, value] : row) item[name] = value;
        list.push_back(std::move(item));
    }
    const nlohmann::ordered_json reply{
        {"rc", "1"}, {"data_cnt", std::to_string(list.size())}, {"data_list", list}};
    return ScriptedReply{.body = "<response>" + reply.dump() + "</response>"};
}

}  // namespace vesko::test
