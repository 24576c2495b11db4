#pragma once

#include <map>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "tests/support/AppServer.h"

namespace vesko::test {

// The server side of the vaccine review board over an in-memory board of rows (member texts by name, newest
// first): "GetVaccineReviewList_V2" answers `page_max` rows a page, filtered by the options' `ages` (the
// row's decade), `vaccines` (`vaccine_id`) and `user_sn`; "GetVaccineBestReviewList_V2" the rows named best,
// in that order. The writes identify the user by `uid` + `ssk` (rc -1 for an unknown session):
// "WriteVaccineReview_V2" adds a review under a new `_id` (from 5000 up) and changes an existing one only
// for its author; "DeleteVaccineReview_V2" deletes only the author's own; "Like..." and "Unlike..." add or
// remove the session's user (not the sent `user_sn`) in `like_data` and answer `like_cnt` and `like_data`.
// Pictures are served under PhotoUrl. Register it with Install; the AppServer journals each request.
class ReviewFake {
public:
    using Row = AppServer::Row;
    static constexpr const char* kPhotoPath = "/review-photos/";

    void SetPageMax(int a_n);
    void SetRows(std::vector<Row> a_rows);
    void SetBest(std::vector<std::string> a_ids);
    void AddSession(const std::string& a_strUid, const std::string& a_strSsk, int a_nUserNo);
    void Install(AppServer& a_server);

    std::vector<Row> Rows() const;
    // The address of a picture of tests/fixtures/review_photos (thumb_a.png 40 x 30, thumb_b.png 50 x 20,
    // child.png 64 x 64); other names answer 404.
    static std::string PhotoUrl(AppServer& a_server, const std::string& a_strName);
    // The picture's answers wait until the loopback server's Release.
    void HoldPicture(const std::string& a_strName);

    // n rows with ids "1".. in order, authors 500 + id, ages 5, 15, .., vaccines 1..4 in turn, written an
    // hour apart back from the given time, each with a comment; no likes, no photos.
    static std::vector<Row> NumberedRows(int a_n, const std::string& a_strNow = "2026-12-18 09:30:00");
    // The reply body of rc 1 with the rows under "data" and further members.
    static std::string Reply(const std::vector<Row>& a_rows,
                             const std::map<std::string, std::string>& a_members = {});

private:
    ScriptedReply List(const ApiCall& a_call);
    ScriptedReply Best();
    ScriptedReply Write(const ApiCall& a_call);
    ScriptedReply Delete(const ApiCall& a_call);
    ScriptedReply Like(const ApiCall& a_call, bool a_bLike);
    // The user number of the call's session; 0 when it has none.
    ScriptedReply Picture(const RecordedRequest& a_request);
    int SessionUser(const ApiCall& a_call) const;
    Row* Find(const std::string& a_strID);

    mutable std::mutex m_lock;
    int m_nPageMax = 10;
    int m_nNextID = 5000;
    std::vector<Row> m_rows;
    std::vector<std::string> m_best;
    std::map<std::string, std::pair<std::string, int>> m_sessions;
    std::set<std::string> m_held;
};

}  // namespace vesko::test
