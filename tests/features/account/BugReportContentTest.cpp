/*
 * Checks how one bug report turns into two texts and a board document. The developer text carries
 * the account, the message, the device lines, the photo addresses and the log addresses, while the
 * user text keeps just the message and the photo addresses. The document is first built around the
 * developer text and then rewritten in place as the user's own inquiry, so the second call needs
 * the result of the first.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "features/account/BugReportContent.h"

using namespace vesko;

namespace {

// A device-info record with a value holding a line break: written as it stands.
constexpr const char* kDevice = R"({"os":"Android 14","model":"Pixel\n8","app_ver":"1.2.0"})";
// One "key : value" line for each pair, in the record's order. The \n in the raw string above is a
// JSON escape, so parsing turns it into a real line break and "Pixel" and "8" land on separate
// lines.
constexpr const char* kDeviceLines = "os : Android 14\nmodel : Pixel\n8\napp_ver : 1.2.0\n";

// Ends after the device lines so that each case can append its own photo and log blocks.
// a_strOldLine has to bring its own line break, because it follows the Email line directly.
std::string Head(const std::string& a_strEmail, const std::string& a_strOldLine = "") {
    return "[사용자 정보]\nUserNo : 31\nUserID : mira\nEmail : " + a_strEmail + "\n" + a_strOldLine +
           "\n\n[문의 내용]\nIt crashes\nwhen I save.\n\n\n\n[디바이스 정보]\n" + kDeviceLines;
}

TEST(BugReportContentTest, TheDeveloperAndUserTextsOfEachCase) {
    struct Case {
        const char* name;
        std::string email;
        std::string oldVersionId;
        std::optional<std::vector<std::string>> photos;
        std::vector<std::string> logs;
        std::string developer;
        std::string user;
    };
    const std::string text = "It crashes\nwhen I save.";
    // Photos without a value drop the attachment heading, whereas a list prints it. The log
    // heading is printed even with nothing under it: two addresses are listed, but a single one
    // leaves the block as empty as none does.
    const Case cases[] = {
        {"a member with two photos and both databases",
         "mira@example.org",
         "",
         std::vector<std::string>{"http://f/LOG/photo_1.jpg", "http://f/LOG/photo_2.jpg"},
         {"http://f/LOG/Log.db", "http://f/LOG/Main.db"},
         Head("mira@example.org") + "\n\n[첨부파일]\nhttp://f/LOG/photo_1.jpg\nhttp://f/LOG/photo_2.jpg\n"
                                    "\n\n[로그 및 DB파일]\nhttp://f/LOG/Log.db\nhttp://f/LOG/Main.db\n",
         text + "\n\n[첨부파일]\nhttp://f/LOG/photo_1.jpg\nhttp://f/LOG/photo_2.jpg\n"},
        {"a guest's typed address and no photo",
         "typed@example.org",
         "",
         std::nullopt,
         {"http://f/LOG/Log.db", "http://f/LOG/Main.db"},
         Head("typed@example.org") + "\n\n[로그 및 DB파일]\nhttp://f/LOG/Log.db\nhttp://f/LOG/Main.db\n",
         text},
        {"the ID of the earlier version",
         "mira@example.org",
         "old-mira",
         std::nullopt,
         {},
         Head("mira@example.org", "UserID (Old Ver) : old-mira\n") + "\n\n[로그 및 DB파일]\n",
         text},
        {"a log upload that named one address",
         "mira@example.org",
         "",
         std::nullopt,
         {"http://f/LOG/Log.db"},
         Head("mira@example.org") + "\n\n[로그 및 DB파일]\n",
         text},
        {"a failed photo upload leaves an empty line",
         "mira@example.org",
         "",
         std::vector<std::string>{"", "http://f/LOG/photo_2.jpg"},
         {},
         Head("mira@example.org") + "\n\n[첨부파일]\n\nhttp://f/LOG/photo_2.jpg\n\n\n[로그 및 DB파일]\n",
         text + "\n\n[첨부파일]\n\nhttp://f/LOG/photo_2.jpg\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        BugReportContent content;
        content.userNo = "31";
        content.userId = "mira";
        content.email = c.email;
        content.oldVersionId = c.oldVersionId;
        content.contents = text;
        content.deviceInfoJson = kDevice;
        content.photoUrls = c.photos;
        content.logUrls = c.logs;
        EXPECT_EQ(content.DeveloperText(), c.developer);
        EXPECT_EQ(content.UserText(), c.user);
    }
}

TEST(BugReportContentTest, TheInquiryCopyReplacesFourFieldsInPlace) {
    HKeyValueData doc = BugReportDocument(2, "Crash", "developer text", "typed@example.org");
    // Copies the pairs in document order, so the comparisons below fail on a moved field as well
    // as on a wrong value.
    auto fields = [](HKeyValueData& a_doc) {
        std::vector<std::pair<std::string, std::string>> out;
        for (int i = 0; i < a_doc.Count(); ++i) out.emplace_back(a_doc[i]->Key(), a_doc[i]->Value());
        return out;
    };
    using Fields = std::vector<std::pair<std::string, std::string>>;
    EXPECT_EQ(fields(doc), (Fields{{"wr_option", "secret"},
                                   {"ca_name", "버그신고"},
                                   {"wr_subject", "Crash"},
                                   {"wr_content", "developer text"},
                                   {"mb_id", "devbot"},
                                   {"wr_name", "개발봇"},
                                   {"wr_email", "typed@example.org"}}));
    // Option, content, member ID and name change at their old positions, user number 31 giving the
    // name "사용자31". Category, subject and e-mail stay as they were.
    ToInquiryDocument(doc, "user text", "mira", 31);
    EXPECT_EQ(fields(doc), (Fields{{"wr_option", ""},
                                   {"ca_name", "버그신고"},
                                   {"wr_subject", "Crash"},
                                   {"wr_content", "user text"},
                                   {"mb_id", "mira"},
                                   {"wr_name", "사용자31"},
                                   {"wr_email", "typed@example.org"}}));
    EXPECT_STREQ(BugReportCategory::BoardName(0), "건의");
    EXPECT_STREQ(BugReportCategory::BoardName(1), "문의");
    // An index without a category gives an empty string and not a null pointer, which EXPECT_STREQ
    // would tell apart.
    EXPECT_STREQ(BugReportCategory::BoardName(3), "");
}

}  // namespace
