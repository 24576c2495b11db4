/*
 * Builds the two texts of a bug report and the board document that carries them. DeveloperText
 * joins the account fields, the contents, the device record, the photo addresses and the log
 * addresses, while UserText keeps only the contents and the photos. BugReportDocument fills a
 * document for the developers, and ToInquiryDocument then overwrites that same object for the
 * user, so the developers' version must be sent or copied before the conversion.
 */
#include "features/account/BugReportContent.h"

namespace vesko {

namespace {

// Indexed by the picker's position, so this table and kBoardNames must keep the same order. A
// missing entry would compile and leave a null pointer.
constexpr const char* kLabelKeys[BugReportCategory::kCount] = {"BUG_REPORT_CAT_01", "BUG_REPORT_CAT_02",
                                                               "BUG_REPORT_CAT_03"};
constexpr const char* kBoardNames[BugReportCategory::kCount] = {"건의", "문의", "버그신고"};

// The heading is written even for an empty list, and a failed upload ("") leaves a blank line in
// its place.
std::string Attachments(const std::vector<std::string>& a_urls) {
    std::string text = "\n\n[첨부파일]\n";
    for (const std::string& url : a_urls) text += url + "\n";
    return text;
}

}  // namespace

// An index outside 0 to 2 gives "" and not null, so the result can go straight into a std::string.
const char* BugReportCategory::LabelKey(int a_nIndex) {
    return a_nIndex >= 0 && a_nIndex < kCount ? kLabelKeys[a_nIndex] : "";
}

const char* BugReportCategory::BoardName(int a_nIndex) {
    return a_nIndex >= 0 && a_nIndex < kCount ? kBoardNames[a_nIndex] : "";
}

std::string BugReportContent::DeveloperText() const {
    std::string text = "[사용자 정보]\n";
    text += "UserNo : " + userNo + "\n";
    text += "UserID : " + userId + "\n";
    text += "Email : " + email + "\n";
    if (!oldVersionId.empty()) text += "UserID (Old Ver) : " + oldVersionId + "\n";
    text += "\n\n[문의 내용]\n" + contents;
    text += "\n\n\n\n[디바이스 정보]\n";
    HKeyValueData device = HKeyValueData::FromJsonString(deviceInfoJson);
    for (int i = 0; i < device.Count(); ++i)
        if (HKeyValueDataNode::Ptr field = device[i]) text += field->Key() + " : " + field->Value() + "\n";
    if (photoUrls) text += Attachments(*photoUrls);
    text += "\n\n[로그 및 DB파일]\n";
    // With fewer than two addresses the heading stands alone; from the third on they are left out.
    if (logUrls.size() >= 2) text += logUrls[0] + "\n" + logUrls[1] + "\n";
    return text;
}

std::string BugReportContent::UserText() const {
    std::string text = contents;
    if (photoUrls) text += Attachments(*photoUrls);
    return text;
}

HKeyValueData BugReportDocument(int a_nCategory, const std::string& a_strTitle,
                                const std::string& a_strContent, const std::string& a_strEmail) {
    HKeyValueData doc;
    doc.SetChild("wr_option", "secret");
    doc.SetChild("ca_name", BugReportCategory::BoardName(a_nCategory));
    doc.SetChild("wr_subject", a_strTitle);
    doc.SetChild("wr_content", a_strContent);
    doc.SetChild("mb_id", "devbot");
    doc.SetChild("wr_name", "개발봇");
    doc.SetChild("wr_email", a_strEmail);
    return doc;
}

// The category, the title and the e-mail stay as BugReportDocument set them.
void ToInquiryDocument(HKeyValueData& a_doc, const std::string& a_strUserContent,
                       const std::string& a_strUserId, int a_nUserNo) {
    a_doc.SetChild("wr_option", "");
    a_doc.SetChild("wr_content", a_strUserContent);
    a_doc.SetChild("mb_id", a_strUserId);
    a_doc.SetChild("wr_name", "사용자" + std::to_string(a_nUserNo));
}

}  // namespace vesko
