#pragma once

#include <optional>
#include <string>
#include <vector>

#include "framework/core/data/HKeyValueData.h"

namespace vesko {

// The texts and the board document of a bug report, built from what the form gathered. Pure: the screen
// does the asking and the uploads.
struct BugReportContent {
    std::string userNo;
    std::string userId;
    // The account e-mail of a member, the field's text for a guest.
    std::string email;
    // The ID carried over from the earlier version; no line when empty.
    std::string oldVersionId;
    std::string contents;
    // The device-info record as JSON; its members in their order, one line each.
    std::string deviceInfoJson;
    // One address per attached photo, "" for a failed upload; none when no photo is attached.
    std::optional<std::vector<std::string>> photoUrls;
    // The log upload's addresses; listed only when there are at least two.
    std::vector<std::string> logUrls;

    std::string DeveloperText() const;
    std::string UserText() const;
};

// The board's categories: index 0 to 2 of the form's picker.
struct BugReportCategory {
    static constexpr int kCount = 3;
    static const char* LabelKey(int a_nIndex);
    static const char* BoardName(int a_nIndex);
};

// The document of the developers' board, its fields in the board's order.
HKeyValueData BugReportDocument(int a_nCategory, const std::string& a_strTitle,
                                const std::string& a_strContent, const std::string& a_strEmail);
// The same document turned into the user's inquiry copy: the four fields replaced in place.
void ToInquiryDocument(HKeyValueData& a_doc, const std::string& a_strUserContent,
                       const std::string& a_strUserId, int a_nUserNo);

}  // namespace vesko
