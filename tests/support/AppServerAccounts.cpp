/*
 * Plays the account and clinic side of the server from in-memory lists: log-ins, sign-ups,
 * password and e-mail changes, and deletions. ServeAccounts takes m_lock, picks the answer by
 * function name and calls the reply helpers with the lock still held; the mutex is not recursive,
 * so a helper must not lock it again. An empty optional means the call is not answered here. A
 * successful Login_V2 records the session that ChangeToRegularMemeber_V2 and MemberLeave_V2
 * compare with "ssk". The clinic's node replies go straight to the loopback server instead.
 */
#include <algorithm>
#include <cstdlib>
#include <mutex>
#include <nlohmann/json.hpp>
#include <string>
#include <utility>

#include "tests/support/AppServer.h"

namespace vesko::test {

namespace {

// The ordered JSON type keeps members in the order they are listed, so "rc" stays first in the
// body.
ScriptedReply Wrapped(const nlohmann::ordered_json& a_object) {
    ScriptedReply reply;
    reply.body = "<response>" + a_object.dump() + "</response>";
    return reply;
}

}  // namespace

void AppServer::AddLoginUser(LoginUser a_user) {
    std::lock_guard guard(m_lock);
    // Duplicate IDs are not rejected; lookups by ID stop at the first match, so the user added
    // earlier answers.
    m_loginUsers.push_back(std::move(a_user));
}

void AppServer::AddClinic(Clinic a_clinic) {
    std::lock_guard guard(m_lock);
    m_clinics.push_back(std::move(a_clinic));
}

void AppServer::ScriptClinicLaunch(bool a_bWithAppData) {
    nlohmann::ordered_json reply{{"result", "1"}};
    if (a_bWithAppData) reply["appData"] = {{"AppValues", kClinicAppValues}};
    // The node interface gets bare JSON without the response element, and its reply is fixed here
    // until the next call replaces it.
    m_server.Reply(std::string(kNodePath) + "app/launch", ScriptedReply{.body = reply.dump()});
}

void AppServer::ScriptClinicStatistics(bool a_bAccept) {
    m_server.Reply(std::string(kNodePath) + "app/stats/multiple",
                   ScriptedReply{.body = nlohmann::ordered_json{{"result", a_bAccept}}.dump()});
}

std::optional<ScriptedReply> AppServer::ServeAccounts(const ApiCall& a_call) {
    std::lock_guard guard(m_lock);
    // The clinic functions come before the check for users, so a test with clinics alone still
    // gets answers.
    if (a_call.function == "GetHospitalShare_V2" && !m_clinics.empty()) return HospitalShareReply(a_call);
    if (a_call.function == "Login_Hospital_V2" && !m_clinics.empty()) {
        const std::string id = a_call.Field("user_id").value_or("");
        const std::optional<std::string> typed = a_call.Field("pass");
        const std::optional<std::string> stored = a_call.Field("pass_encrypted");
        for (const Clinic& clinic : m_clinics) {
            if (clinic.id != id) continue;
            // A wrong password ends the search and falls out to rc -1, the same answer as for an
            // unknown ID.
            if (!((typed && *typed == clinic.password) || (stored && *stored == clinic.credential))) break;
            nlohmann::ordered_json record{
                {"hpid", clinic.hpid}, {"SessionKey", "sess-" + clinic.hpid}, {"passwd", clinic.credential}};
            return Wrapped(
                {{"rc", "1"}, {"data", {{"user", record}, {"DeviceNo", std::to_string(kDeviceNo)}}}});
        }
        return Wrapped({{"rc", "-1"}});
    }
    // Without users the account functions are left unanswered here; this holds again once
    // MemberLeave_V2 has deleted the last one.
    if (m_loginUsers.empty()) return std::nullopt;
    if (a_call.function == "SignUpGuest_V2") {
        LoginUser guest;
        // Guests and signed-up members draw from one counter. The first guest gets number 9000, ID
        // "guest9000" and credential "cred-guest9000"; its password stays empty.
        guest.userNo = m_nNextGuestNo++;
        guest.id = "guest" + std::to_string(guest.userNo);
        guest.credential = "cred-" + guest.id;
        guest.record = {{"user_type", "1"}};
        m_loginUsers.push_back(guest);
        return Wrapped({{"rc", "1"},
                        {"guest_id", guest.id},
                        {"guest_pw", guest.credential},
                        {"_id", std::to_string(guest.userNo)}});
    }
    if (a_call.function == "SignUp_V2") return SignUpReply(a_call);
    if (a_call.function == "ChangeToRegularMemeber_V2") return ChangeToMemberReply(a_call);
    if (a_call.function == "ChangePW_V2" || a_call.function == "ChangeEmail_V2" ||
        a_call.function == "MemberLeave_V2")
        return AccountChangeReply(a_call);
    if (a_call.function != "Login_V2") return std::nullopt;
    const std::string id = a_call.Field("user_id").value_or("");
    const std::optional<std::string> typed = a_call.Field("pass");
    const std::optional<std::string> stored = a_call.Field("pass_encrypted");
    for (const LoginUser& user : m_loginUsers) {
        if (user.id != id) continue;
        // A guest's empty password must not match an empty "pass", so such a user gets in by the
        // credential only.
        const bool match = (typed && !user.password.empty() && *typed == user.password) ||
                           (stored && *stored == user.credential);
        if (!match) break;
        nlohmann::ordered_json record{{"_id", std::to_string(user.userNo)},
                                      {"user_id", user.id},
                                      {"pass", user.credential},
                                      {"SessionKey", "sess-" + std::to_string(user.userNo)}};
        // Copied last, so a member of the user's own record replaces a fixed one of the same name.
        for (const auto& [key, value] : user.record) record[key] = value;
        // The key depends on the number alone, so user 9000 gets "sess-9000" at each log-in and a
        // repeated log-in leaves the earlier key valid.
        m_sessions[user.userNo] = "sess-" + std::to_string(user.userNo);
        return Wrapped({{"rc", "1"}, {"data", {{"user", record}, {"DeviceNo", std::to_string(kDeviceNo)}}}});
    }
    return Wrapped({{"rc", "-1"}});
}

ScriptedReply AppServer::SignUpReply(const ApiCall& a_call) {
    const std::string id = a_call.Field("user_id").value_or("");
    const std::string email = a_call.Field("email").value_or("");
    // ID and e-mail are compared user by user, so the first user that collides decides between -1
    // and -2. A user without an "email" member never blocks an address.
    for (const LoginUser& user : m_loginUsers) {
        if (user.id == id) return Wrapped({{"rc", "-1"}});
        const auto it = user.record.find("email");
        if (it != user.record.end() && it->second == email) return Wrapped({{"rc", "-2"}});
    }
    LoginUser member;
    member.userNo = m_nNextGuestNo++;
    member.id = id;
    member.password = a_call.Field("pass").value_or("");
    member.credential = "cred-" + id;
    member.record = {{"user_type", "0"}, {"email", email}};
    m_loginUsers.push_back(member);
    return Wrapped({{"rc", "1"}, {"pass", member.credential}});
}

ScriptedReply AppServer::ChangeToMemberReply(const ApiCall& a_call) {
    const int userNo = std::atoi(a_call.Field("user_sn").value_or("0").c_str());
    // A missing or non-numeric "user_sn" reads as 0, and a missing "ssk" compares unequal to any
    // key, so both normally end in rc 0.
    const auto session = m_sessions.find(userNo);
    // The number alone names the account; only its own session may change it.
    if (session == m_sessions.end() || session->second.empty() || a_call.Field("ssk") != session->second)
        return Wrapped({{"rc", "0"}});
    const std::string id = a_call.Field("user_id").value_or("");
    const std::string email = a_call.Field("email").value_or("");
    // Points into m_loginUsers, so nothing may be added to or removed from the list before the
    // last write through it. The user's own entry is skipped in the comparison, which lets it keep
    // its ID or e-mail.
    LoginUser* guest = nullptr;
    for (LoginUser& user : m_loginUsers) {
        if (user.userNo == userNo) {
            guest = &user;
            continue;
        }
        if (user.id == id) return Wrapped({{"rc", "-1"}});
        const auto it = user.record.find("email");
        if (it != user.record.end() && it->second == email) return Wrapped({{"rc", "-2"}});
    }
    if (!guest) return Wrapped({{"rc", "0"}});
    // Changes start only after all checks have passed, so a refusal leaves the guest as it was.
    // The number and session stay; the credential follows the new ID, so the guest's old one stops
    // working.
    guest->id = id;
    guest->password = a_call.Field("pass").value_or("");
    guest->credential = "cred-" + id;
    guest->record["user_type"] = "0";
    guest->record["email"] = email;
    return Wrapped({{"rc", "1"}, {"pass", guest->credential}});
}

ScriptedReply AppServer::AccountChangeReply(const ApiCall& a_call) {
    const std::string id = a_call.Field("user_id").value_or("");
    auto user = std::find_if(m_loginUsers.begin(), m_loginUsers.end(),
                             [&](const LoginUser& a_user) { return a_user.id == id; });
    if (user == m_loginUsers.end()) return Wrapped({{"rc", "0"}});
    if (a_call.function == "MemberLeave_V2") {
        const auto session = m_sessions.find(user->userNo);
        // The ID alone names the account; only its own session may delete it.
        if (session == m_sessions.end() || session->second.empty() || a_call.Field("ssk") != session->second)
            return Wrapped({{"rc", "0"}});
        // The session goes with the user, so its key no longer passes a check for that number.
        m_sessions.erase(session);
        m_loginUsers.erase(user);
        return Wrapped({{"rc", "1"}});
    }
    if (a_call.function == "ChangePW_V2") {
        if (user->password.empty() || a_call.Field("cur_pass") != user->password)
            return Wrapped({{"rc", "-1"}});
        // The credential is left alone, so a client holding it can still log in after the password
        // change.
        user->password = a_call.Field("new_pass").value_or("");
        return Wrapped({{"rc", "1"}});
    }
    // Only ChangeEmail_V2 gets this far; it sends the current password as "pass", not "cur_pass".
    if (user->password.empty() || a_call.Field("pass") != user->password) return Wrapped({{"rc", "-1"}});
    const std::string email = a_call.Field("email").value_or("");
    for (const LoginUser& other : m_loginUsers) {
        const auto it = other.record.find("email");
        // The user's own entry is left out, so sending the present address again succeeds with rc
        // 1.
        if (other.userNo != user->userNo && it != other.record.end() && it->second == email)
            return Wrapped({{"rc", "-2"}});
    }
    user->record["email"] = email;
    return Wrapped({{"rc", "1"}});
}

// Returns a copy, which the test can keep while handlers go on changing the list.
std::optional<AppServer::LoginUser> AppServer::FindLoginUser(const std::string& a_strID) const {
    std::lock_guard guard(m_lock);
    for (const LoginUser& user : m_loginUsers)
        if (user.id == a_strID) return user;
    return std::nullopt;
}

}  // namespace vesko::test
