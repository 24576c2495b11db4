/*
 * Answers the app's web requests in tests through a loopback server, with scripted replies where a
 * test sets them and fixture files otherwise. The constructor binds one handler to each address,
 * and ConfigJson writes those same addresses into the configuration the app reads. Handlers take
 * their scripts, sessions and counters under m_lock, which the scripting methods also take, so a
 * test can change a reply while the server is running. Uploaded files land below a temporary root
 * and are served again from there. What the app sent is read back afterwards from the server's
 * record of requests.
 */
#include "tests/support/AppServer.h"

#include <fstream>
#include <iterator>
#include <memory>
#include <nlohmann/json.hpp>
#include <sstream>
#include <system_error>

#include "framework/core/data/HString.h"
#include "framework/core/text/Config.h"
#include "tests/support/framework/StorageFixtures.h"

namespace vesko::test {

namespace fs = std::filesystem;

namespace {

// Only a file that cannot be opened gives nullopt; an empty file gives an empty string.
std::optional<std::string> ReadFile(const fs::path& a_file) {
    std::ifstream in(a_file, std::ios::binary);
    if (!in) return std::nullopt;
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// A missing field and an empty one look the same to the caller, so code that must tell them apart
// uses Field directly.
std::string FieldOr(const RecordedRequest& a_request, std::string_view a_name) {
    return a_request.Field(a_name).value_or("");
}

ScriptedReply Text(std::string a_body, int a_status = 200) {
    ScriptedReply reply;
    reply.status = a_status;
    reply.body = std::move(a_body);
    return reply;
}

// Empty pieces are dropped: "a,,b," gives "a" and "b". After a trailing comma start equals the
// size, so the loop runs once more, finds an empty piece and stops.
std::vector<std::string> SplitPaths(const std::string& a_text) {
    std::vector<std::string> out;
    size_t start = 0;
    while (start <= a_text.size()) {
        const size_t comma = a_text.find(',', start);
        const size_t end = comma == std::string::npos ? a_text.size() : comma;
        if (end > start) out.push_back(a_text.substr(start, end - start));
        if (comma == std::string::npos) break;
        start = comma + 1;
    }
    return out;
}

}  // namespace

std::vector<std::string> ApiCall::Names() const {
    std::vector<std::string> names;
    for (const auto& [name, value] : fields) names.push_back(name);
    return names;
}

// If a name was sent twice, the first value wins.
std::optional<std::string> ApiCall::Field(std::string_view a_name) const {
    for (const auto& [name, value] : fields)
        if (name == a_name) return value;
    return std::nullopt;
}

// The handlers hold this, so the server is stopped before the members they use are destroyed.
AppServer::~AppServer() { m_server.Stop(); }

AppServer::AppServer(LoopbackServer& a_server) : m_server(a_server) {
    // InsideRoot compares resolved paths with this one. Were the temporary folder reached through
    // a symbolic link and left unresolved here, files inside it would seem to lie outside.
    m_root = fs::weakly_canonical(m_files.Path());
    // The same key goes into the configuration as ENCRYPT_SECRET_KEY and is used by ReadCall, so
    // app and server agree on the cipher.
    m_server.SetFieldKey(kFieldKey);
    m_server.Handle(kApiPath, [this](const RecordedRequest& a_r) { return ServeApi(a_r); });
    m_server.Handle(kFilePath, [this](const RecordedRequest& a_r) { return ServeFiles(a_r); });
    m_server.HandlePrefix(kStoredFilesPrefix,
                          [this](const RecordedRequest& a_r) { return ServeStoredFile(a_r); });
    m_server.Handle(kDiagnosisPath, [this](const RecordedRequest& a_r) { return ServeDiagnosis(a_r); });
    m_server.Handle(kMaskStoresPath, [this](const RecordedRequest& a_r) {
        return ServePublic(PublicService::MaskStock, a_r);
    });
    m_server.Handle(kDustMapPath,
                    [this](const RecordedRequest& a_r) { return ServePublic(PublicService::DustMap, a_r); });
    m_server.HandlePrefix(kDustInfoPrefix, [this](const RecordedRequest& a_r) {
        return ServePublic(PublicService::DustInfo, a_r);
    });
}

// Starts from the packaged configuration and puts the server's addresses into COMMON. Each of
// these keys is removed from the other sections, so the value in COMMON is the only one left. A
// missing packaged file counts as an empty object, while a malformed one makes the parse throw.
std::string AppServer::ConfigJson(const std::map<std::string, std::string>& a_members) const {
    const auto packaged = ReadFile(fs::path(VESKO_SOURCE_DIR) / "resources/String/config.json");
    nlohmann::ordered_json config = nlohmann::ordered_json::parse(packaged.value_or("{}"));
    const std::pair<const char*, std::string> members[] = {
        {"ENCRYPT_SECRET_KEY", kFieldKey},
        {"API_URL", m_server.Url(kApiPath)},
        {"FILE_API_URL", m_server.Url(kFilePath)},
        {"DIAGNOSIS_URL", m_server.Url(kDiagnosisPath)},
        {"API_NODE_URL", m_server.Url(kNodePath)},
        {"MASK_STOCK_HOST", m_server.Url(kMaskPath)},
        {"AIR_QUALITY_HOST", m_server.Url(kAirPath)},
        {"AIR_QUALITY_TOKEN", kAirToken},
    };
    // Erases only inside the sections, never a section itself, so the iteration over config stays
    // valid.
    for (auto& [section, values] : config.items()) {
        if (section == "COMMON" || !values.is_object()) continue;
        for (const auto& [key, value] : members) values.erase(key);
    }
    for (const auto& [key, value] : members) config["COMMON"][key] = value;
    // Applied last, so a test can replace even the addresses set above.
    for (const auto& [key, value] : a_members) {
        for (auto& [section, values] : config.items())
            if (section != "COMMON" && values.is_object()) values.erase(key);
        // A member given as a JSON object ("REPLACE_VIEWS") goes in as the object.
        const auto object = nlohmann::ordered_json::parse(value, nullptr, false);
        // The parse above does not throw on bad input, and anything but an object is kept as the
        // given text: "3" goes in as the string "3", not as a number.
        config["COMMON"][key] = object.is_object() ? object : nlohmann::ordered_json(value);
    }
    return config.dump(2);
}

void AppServer::WriteResources(const fs::path& a_folder,
                               const std::map<std::string, std::string>& a_members) const {
    const fs::path packaged = fs::path(VESKO_SOURCE_DIR) / "resources";
    for (const char* folder : {"String", "Data", "Text"}) {
        fs::create_directories(a_folder / folder);
        fs::copy(packaged / folder, a_folder / folder,
                 fs::copy_options::recursive | fs::copy_options::overwrite_existing);
    }
    // Has to follow the copying, because the String folder brings the packaged config.json along
    // and would overwrite this one.
    std::ofstream(a_folder / "String/config.json", std::ios::binary | std::ios::trunc)
        << ConfigJson(a_members);
}

void AppServer::Override(const std::string& a_strFunction, ScriptedReply a_reply) {
    // The handler keeps its own copy of the reply and gives the same one to every call until it is
    // replaced or cleared.
    Override(a_strFunction, [a_reply](const ApiCall&) { return a_reply; });
}

void AppServer::Override(const std::string& a_strFunction, ApiHandler a_handler) {
    std::lock_guard guard(m_lock);
    m_overrides[a_strFunction] = std::move(a_handler);
}

void AppServer::ClearOverride(const std::string& a_strFunction) {
    std::lock_guard guard(m_lock);
    m_overrides.erase(a_strFunction);
}

std::optional<std::string> AppServer::DefaultReply(const std::string& a_strFunction) {
    // Function names are plain identifiers; anything else never names a fixture file.
    if (a_strFunction.empty() ||
        a_strFunction.find_first_not_of("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789_") !=
            std::string::npos)
        return std::nullopt;
    return FixtureText("api/" + a_strFunction);
}

// Drops one final newline, so that a fixture file may end in a line break without it becoming part
// of the reply. Further newlines before it stay.
std::optional<std::string> AppServer::FixtureText(const std::string& a_strName) {
    auto text = ReadFile(FixtureFolder("server") / (a_strName + ".txt"));
    if (text && !text->empty() && text->back() == '\n') text->pop_back();
    return text;
}

// Decrypts the fields and finds the function name in "f". A field that cannot be decrypted is kept
// with an empty value, so the order and number of fields still match the request. Without
// a_bCheckCipher, encrypted is false whatever was sent.
ApiCall AppServer::ReadCall(const RecordedRequest& a_request, bool a_bCheckCipher) const {
    ApiCall call;
    call.encrypted = a_bCheckCipher && !a_request.fields.empty();
    for (const auto& [name, value] : a_request.fields) {
        const std::string plain = a_request.Decrypted(name).value_or("");
        call.fields.emplace_back(name, plain);
        // A field counts as encrypted only if enciphering its plain text again gives exactly the
        // value received. One field sent in the clear is enough to make the whole call count as
        // not encrypted.
        if (call.encrypted && (value.empty() || HString::EncryptAES256(plain, kFieldKey) != value))
            call.encrypted = false;
    }
    call.function = call.Field("f").value_or("");
    return call;
}

// Built anew from the recorded requests each time, so it also holds calls that got a 404 or an
// overridden reply.
std::vector<ApiCall> AppServer::Calls() const {
    std::vector<ApiCall> calls;
    for (const auto& request : RequestsTo(kApiPath)) calls.push_back(ReadCall(request, true));
    return calls;
}

std::vector<ApiCall> AppServer::Calls(std::string_view a_strFunction) const {
    std::vector<ApiCall> calls;
    for (auto& call : Calls())
        if (call.function == a_strFunction) calls.push_back(std::move(call));
    return calls;
}

// The first source with an answer wins: the test's override, then the diary, then the accounts,
// then the fixture file of that name, and at last a 404. An override can therefore replace any
// function, even one the diary or the accounts would serve.
ScriptedReply AppServer::ServeApi(const RecordedRequest& a_request) {
    const ApiCall call = ReadCall(a_request, false);
    ApiHandler handler;
    {
        // The handler is copied under the lock and run after it is released, so it may itself call
        // Override, and a slow one does not hold up other requests.
        std::lock_guard guard(m_lock);
        const auto it = m_overrides.find(call.function);
        if (it != m_overrides.end()) handler = it->second;
    }
    if (handler) return handler(call);
    if (auto reply = ServeDiary(call)) return std::move(*reply);
    if (auto reply = ServeAccounts(call)) return std::move(*reply);
    if (auto body = DefaultReply(call.function)) return Text(std::move(*body));
    return Text("", 404);
}

void AppServer::ScriptWriteLogs(bool a_bAccept) {
    Override("WriteLogs", Text(a_bAccept ? "<rc>1</rc>" : "<rc>0</rc>"));
}

std::vector<std::string> AppServer::LogBatches() const {
    std::vector<std::string> batches;
    for (const auto& call : Calls("WriteLogs")) batches.push_back(call.Field("logData").value_or(""));
    return batches;
}

// An answer other than Accept or Refuse gives an empty body, still with status 200.
void AppServer::ScriptAdAgree(AdAgree a_answer) {
    Override("UpdateAdAgreeDate_V2",
             Text(a_answer == AdAgree::Accept   ? R"(<response>{"rc":"1"}</response>)"
                  : a_answer == AdAgree::Refuse ? R"(<response>{"rc":"-1"}</response>)"
                                                : ""));
}

// Missing fields become empty strings, so there is one pair for each call.
std::vector<std::pair<std::string, std::string>> AppServer::AdAgreeCalls() const {
    std::vector<std::pair<std::string, std::string>> calls;
    for (const auto& call : Calls("UpdateAdAgreeDate_V2"))
        calls.emplace_back(call.Field("agdt").value_or(""), call.Field("agyn").value_or(""));
    return calls;
}

// A later call for the same user replaces the key. An empty key never matches in ServeFiles, so it
// shuts that user out.
void AppServer::SetSession(int a_nUserNo, std::string a_strSessionKey) {
    std::lock_guard guard(m_lock);
    m_sessions[a_nUserNo] = std::move(a_strSessionKey);
}

void AppServer::ScriptUploads(std::vector<bool> a_accept) {
    std::lock_guard guard(m_lock);
    m_uploadScript = std::move(a_accept);
    m_nUploadNext = 0;
}

std::string AppServer::FileUrl(const std::string& a_strRelative) const {
    return m_server.Url("/Files/" + a_strRelative);
}

// Resolves a path below the root and gives nullopt if it leads out. "Files/../../x" resolves above
// the root, so its relative form begins with ".." and is refused, while "Files/../a" stays inside
// and is accepted. The target need not exist yet, which uploads rely on.
std::optional<fs::path> AppServer::InsideRoot(const fs::path& a_relative) const {
    if (a_relative.empty() || a_relative.is_absolute()) return std::nullopt;
    std::error_code error;
    const fs::path resolved = fs::weakly_canonical(m_root / a_relative, error);
    if (error) return std::nullopt;
    const fs::path below = resolved.lexically_relative(m_root);
    // "." is the root itself, refused so that it can be neither written nor deleted. Only the
    // first path component is compared with "..", so a name that merely begins with two dots
    // passes.
    if (below.empty() || below == "." || *below.begin() == "..") return std::nullopt;
    return resolved;
}

ScriptedReply AppServer::ServeStoredFile(const RecordedRequest& a_request) {
    if (a_request.method != "GET") return Text("", 405);
    // The leading slash is cut off because InsideRoot refuses absolute paths.
    const auto target = InsideRoot(fs::path(a_request.path.substr(1)));
    std::error_code error;
    if (!target || !fs::is_regular_file(*target, error)) return Text("", 404);
    std::ifstream in(*target, std::ios::binary);
    std::string body((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    return ScriptedReply{.body = std::move(body), .contentType = "application/octet-stream"};
}

// Serves uploads and deletions, but first compares the session key with the one set for the user
// and answers -9 if they differ. Both functions check all their paths before touching the disk, so
// a request with one bad path changes nothing.
ScriptedReply AppServer::ServeFiles(const RecordedRequest& a_request) {
    const std::string function = FieldOr(a_request, "f");
    const int userNo = HString::ToAtoi(FieldOr(a_request, "uno"), 0);
    {
        std::lock_guard guard(m_lock);
        const auto session = m_sessions.find(userNo);
        const auto ssk = a_request.Field("ssk");
        if (session == m_sessions.end() || !ssk || session->second.empty() || *ssk != session->second)
            return Text("<rc>-9</rc>");
    }
    if (function == "UploadFile") {
        {
            std::lock_guard guard(m_lock);
            // Uploads beyond the end of the script are accepted: with {false, true} the first is
            // refused, and the second and all later ones pass. The counter moves on before the
            // files are checked, so an upload with a bad name uses up its entry too.
            const bool accept = m_nUploadNext >= m_uploadScript.size() || m_uploadScript[m_nUploadNext];
            ++m_nUploadNext;
            // A refused upload also answers rc 1; what sets it apart from a stored one is that no
            // url follows.
            if (!accept) return Text("<rc>1</rc>");
        }
        const std::string dir = FieldOr(a_request, "dn");
        std::vector<std::pair<fs::path, const RecordedRequest::File*>> targets;
        for (const auto& file : a_request.files) {
            const std::string relative = "Files/" + dir + "/" + file.fileName;
            const auto target = InsideRoot(relative);
            if (!target || file.fileName.empty()) return Text("<rc>-2</rc>");
            targets.emplace_back(*target, &file);
        }
        // "fc" has to state the number of files sent. If it is missing it becomes -1, which no
        // count can equal.
        if (targets.empty() ||
            HString::ToAtoi(FieldOr(a_request, "fc"), -1) != static_cast<int>(targets.size()))
            return Text("<rc>-1</rc>");
        std::string body = "<rc>1</rc>";
        for (const auto& [target, file] : targets) {
            fs::create_directories(target.parent_path());
            std::ofstream(target, std::ios::binary | std::ios::trunc) << file->content;
            body += "<url>" + FileUrl(dir + "/" + file->fileName) + "</url>";
        }
        return Text(body);
    }
    if (function == "DeleteFile") {
        std::vector<fs::path> targets;
        for (const auto& path : SplitPaths(FieldOr(a_request, "fps"))) {
            const auto target = InsideRoot(path);
            if (!target) return Text("<rc>-2</rc>");
            targets.push_back(*target);
        }
        if (targets.empty()) return Text("<rc>-1</rc>");
        for (const auto& target : targets) {
            std::error_code error;
            // The result is not looked at, so deleting a file that is already gone still answers
            // rc 1.
            fs::remove(target, error);
        }
        return Text("<rc>1</rc>");
    }
    return Text("", 404);
}

void AppServer::ScriptDiagnosis(std::vector<std::string> a_codes) {
    std::vector<ScriptedReply> replies;
    for (auto& code : a_codes) replies.push_back(Text(std::move(code)));
    ScriptDiagnosisReplies(std::move(replies));
}

void AppServer::ScriptDiagnosisReplies(std::vector<ScriptedReply> a_replies) {
    std::lock_guard guard(m_lock);
    m_diagnosisReplies = std::move(a_replies);
    m_nDiagnosisNext = 0;
}

// A request without feverData gets a 400 and uses up no scripted reply. With an empty script the
// answer is the Diagnosis fixture.
ScriptedReply AppServer::ServeDiagnosis(const RecordedRequest& a_request) {
    if (!a_request.Field("feverData")) return Text("", 400);
    std::lock_guard guard(m_lock);
    if (m_diagnosisReplies.empty()) return Text(FixtureText("Diagnosis").value_or(""));
    // The last reply repeats: with A and B scripted, the requests get A, B, B and so on. The check
    // for an empty list above keeps size() - 1 from wrapping around.
    const size_t index = std::min(m_nDiagnosisNext, m_diagnosisReplies.size() - 1);
    ++m_nDiagnosisNext;
    return m_diagnosisReplies[index];
}

std::string AppServer::LaunchBody(Launch a_variant) {
    const std::string normal = DefaultReply("AppLaunch").value_or("");
    switch (a_variant) {
        // These three share one body; LaunchReply tells Late and NoAnswer from Normal by holding
        // the reply back.
        case Launch::Normal:
        case Launch::Late:
        case Launch::NoAnswer:
            return normal;
        case Launch::Maintenance:
            return R"(<response>{"rc":"1"}</response><IS_CHECKING_SERVER>1</IS_CHECKING_SERVER>)"
                   "<CHECKING_SERVER_DATA>" +
                   std::string(kMaintenanceNotice) + "</CHECKING_SERVER_DATA>";
        case Launch::ErrMsg:
            return normal + "<errmsg>" + kStopMessage + "</errmsg>";
        case Launch::Empty:
        case Launch::Http500:
            return "";
    }
    return "";
}

ScriptedReply AppServer::LaunchReply(Launch a_variant) {
    ScriptedReply reply;
    reply.body = LaunchBody(a_variant);
    if (a_variant == Launch::Http500) reply.status = 500;
    if (a_variant == Launch::Late || a_variant == Launch::NoAnswer) reply.hold = true;
    return reply;
}

void AppServer::ScriptStatistics(std::vector<bool> a_accept) {
    // The counter is shared because ServeApi copies the handler for each request. A counter stored
    // in the handler itself would start at 0 in every copy and always give the first answer. The
    // mutex goes with it, since handlers run without m_lock.
    auto next = std::make_shared<size_t>(0);
    auto mutex = std::make_shared<std::mutex>();
    Override("ReportStatistics", [accept = std::move(a_accept), next, mutex](const ApiCall&) {
        std::lock_guard guard(*mutex);
        const bool ok = *next >= accept.size() || accept[*next];
        ++*next;
        return Text(ok ? "<rc>1</rc>" : "<rc>0</rc>");
    });
}

std::vector<std::string> AppServer::StatisticsBatches() const {
    std::vector<std::string> batches;
    for (const ApiCall& call : Calls("ReportStatistics"))
        batches.push_back(call.Field("statData").value_or(""));
    return batches;
}

void AppServer::OverridePublic(PublicService a_service, ScriptedReply a_reply) {
    OverridePublic(a_service, [a_reply](const RecordedRequest&) { return a_reply; });
}

void AppServer::OverridePublic(PublicService a_service, PublicHandler a_handler) {
    std::lock_guard guard(m_lock);
    m_public[a_service] = std::move(a_handler);
}

// The method and, except for the mask service, the token are checked before the override is looked
// up. A scripted handler therefore sees only requests that passed, and a wrong token gets a 403
// whatever is scripted.
ScriptedReply AppServer::ServePublic(PublicService a_service, const RecordedRequest& a_request) {
    const bool mask = a_service == PublicService::MaskStock;
    if (mask ? a_request.method != "GET" : a_request.method != "POST") return Text("", 405);
    if (!mask && a_request.Query("token") != std::optional<std::string>(kAirToken))
        return Text("{\"status\":\"error\",\"data\":\"Invalid key\"}", 403);
    PublicHandler handler;
    {
        std::lock_guard guard(m_lock);
        const auto it = m_public.find(a_service);
        if (it != m_public.end()) handler = it->second;
    }
    if (handler) return handler(a_request);
    const char* fixture = mask ? "MaskStores" : a_service == PublicService::DustMap ? "DustMap" : "DustInfo";
    return Text(FixtureText(fixture).value_or(""));
}

// Matches the whole path; RequestsUnder below takes any path that begins with the prefix.
std::vector<RecordedRequest> AppServer::RequestsTo(std::string_view a_path) const {
    std::vector<RecordedRequest> out;
    for (auto& request : m_server.Requests())
        if (request.path == a_path) out.push_back(std::move(request));
    return out;
}

std::vector<RecordedRequest> AppServer::RequestsUnder(std::string_view a_prefix) const {
    std::vector<RecordedRequest> out;
    for (auto& request : m_server.Requests())
        if (request.path.rfind(a_prefix, 0) == 0) out.push_back(std::move(request));
    return out;
}

// The order matters: the resources are written, then the texts are pointed at their folder, and
// only then is Config set up again from them.
ScopedAppServerConfig::ScopedAppServerConfig(const AppServer& a_server,
                                             const std::map<std::string, std::string>& a_members) {
    a_server.WriteResources(m_folder.Path(), a_members);
    m_texts = std::make_unique<ScopedFixtureTexts>(m_folder.Path());
    Config::Init();
}

ScopedAppServerConfig::~ScopedAppServerConfig() {
    // Done by hand, because the member would otherwise be destroyed only after this body, and
    // Config::Init would run with the test's texts still in place.
    m_texts.reset();
    Config::Init();
}

}  // namespace vesko::test
