/*
 * Serves a notice list and an article list through two function overrides, which read the rows
 * under the lock at each call, so lists set after Install still show up.
 */
#include "tests/support/AppServerBoards.h"

#include <nlohmann/json.hpp>
#include <utility>

namespace vesko::test {

void BoardFake::SetNotices(std::vector<Row> a_rows) {
    std::lock_guard lock(m_lock);
    m_notices = std::move(a_rows);
}

void BoardFake::SetArticles(std::vector<Row> a_rows) {
    std::lock_guard lock(m_lock);
    m_articles = std::move(a_rows);
}

// Takes no lock itself; the handlers hold it while the rows are read. No rows give an empty array,
// still with rc 1.
std::string BoardFake::Reply(const char* a_szList, const std::vector<Row>& a_rows) {
    nlohmann::ordered_json rows = nlohmann::ordered_json::array();
    for (const Row& row : a_rows) {
        nlohmann::ordered_json item = nlohmann::ordered_json::object();
        for (const auto& [key, value] : row) item[key] = value;
        rows.push_back(std::move(item));
    }
    return "<response>" + nlohmann::ordered_json{{"rc", "1"}, {a_szList, std::move(rows)}}.dump() +
           "</response>";
}

// The handlers keep a pointer to this object, so it must outlive their use by the server.
void BoardFake::Install(AppServer& a_server) {
    a_server.Override("GetNoticeList_V2", [this](const ApiCall&) {
        std::lock_guard lock(m_lock);
        return ScriptedReply{.body = Reply("notice_list", m_notices)};
    });
    a_server.Override("GetBoardList_V3", [this](const ApiCall&) {
        std::lock_guard lock(m_lock);
        return ScriptedReply{.body = Reply("bbs_list", m_articles)};
    });
}

}  // namespace vesko::test
