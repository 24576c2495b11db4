#pragma once

#include <mutex>
#include <string>
#include <vector>

#include "tests/support/AppServer.h"

namespace vesko::test {

// The server side of the notice list ("GetNoticeList_V2", its rows under "notice_list") and of the article
// board ("GetBoardList_V3", under "bbs_list"): rc 1 with the rows set here, member texts by name, in the
// order given. Register it with Install; the AppServer journals each request, "AddBoardViewCount_V2"
// included (its fixture reply answers).
class BoardFake {
public:
    using Row = AppServer::Row;

    void SetNotices(std::vector<Row> a_rows);
    void SetArticles(std::vector<Row> a_rows);
    void Install(AppServer& a_server);

    // The reply body of rc 1 with the rows under the list name.
    static std::string Reply(const char* a_szList, const std::vector<Row>& a_rows);

private:
    std::mutex m_lock;
    std::vector<Row> m_notices;
    std::vector<Row> m_articles;
};

}  // namespace vesko::test
