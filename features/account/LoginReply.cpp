/*
 * Reads a sign-in answer into flags: a no-answer text ends the reading early, anything else is
 * unwrapped, parsed as JSON and searched for "rc".
 */
#include "features/account/LoginReply.h"

#include "framework/core/data/HKeyValueData.h"
#include "framework/core/data/HString.h"
#include "framework/core/net/NoAnswer.h"

namespace vesko {

LoginReply LoginReply::Read(const std::string& a_strText) {
    LoginReply reply;
    reply.noAnswer = IsNoAnswer(a_strText);
    if (reply.noAnswer) return reply;
    HKeyValueData tree = HKeyValueData::FromJsonString(Unwrapped(a_strText));
    // Since rc is also 0 when the key is missing, hasRc is what tells the two apart.
    if (const HKeyValueDataNode* rc = tree.FindChild("rc")) {
        reply.hasRc = true;
        reply.rc = HString::ToAtoi(rc->Value(), 0);
    }
    return reply;
}

std::string LoginReply::Unwrapped(const std::string& a_strText) {
    return a_strText.find("<response>") != std::string::npos
               ? HString::ParsingXml(a_strText, "response").Str()
               : a_strText;
}

}  // namespace vesko
