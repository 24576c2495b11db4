// The file server, the assessment service and the public services: the plain calls of ApiManager.

#include <cmath>
#include <exception>
#include <memory>
#include <optional>
#include <utility>

#include "app/core/model/AppData.h"
#include "app/core/server/ApiManager.h"
#include "framework/core/data/HString.h"
#include "framework/core/net/CurlEasy.h"
#include "framework/core/net/HURLRequest.h"
#include "framework/core/resources/HResLoader.h"
#include "framework/core/resources/HUtil.h"
#include "framework/core/storage/UriEscape.h"
#include "framework/core/text/Config.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Log.h"

namespace vesko {

using engine::Log;

namespace {

// Wraps a ready text in a task, so that the functions below that are not coroutines can refuse a
// call and still return something their caller can await. The text is taken by value because the
// coroutine's frame must own it after the caller's copy is gone.
engine::Task<std::string> Answer(std::string a_strText) { co_return a_strText; }

// Traces name the call, the address without its query and the sizes; never a value or a reply body.
void Trace(const std::string& a_strLine) {
    if (HApiManager::DEBUG_MODE) Log::Info(a_strLine);
}

}  // namespace

// The shared sending half of uploading and deleting: the callers do the checks and build the
// fields, this builds the request and awaits it. All parameters are values, since the coroutine
// may outlive the caller's locals. The reply comes back unchanged, and a request that cannot be
// built gives "".
engine::Task<std::string> ApiManager::SendFilesAsync(std::string a_strUrl, Dictionary a_fields,
                                                     std::vector<UploadFileItem> a_ltFiles,
                                                     std::string a_strTrace) {
    // Declared outside the try block so that the request outlives it and stays in the coroutine's
    // frame during the await. Only the building is guarded; an exception from the await itself
    // would pass to the caller.
    std::unique_ptr<HURLRequest> request;
    size_t bytes = 0;
    try {
        request = std::make_unique<HURLRequest>(a_strUrl);  // no key text: the file server is plain
        for (const auto& [name, value] : a_fields) request->AddArgument(name, value);
        // Parts are numbered from 1, so two files go as "file1" and "file2". The size is added
        // before the bytes are moved out, because the vector can no longer be measured afterwards.
        for (size_t i = 0; i < a_ltFiles.size(); ++i) {
            bytes += a_ltFiles[i].byteData.size();
            request->AddFile("file" + std::to_string(i + 1), a_ltFiles[i].strFileName,
                             std::move(a_ltFiles[i].byteData));
        }
    } catch (const std::exception& e) {
        Log::Exception(a_strTrace + ": the request cannot be built: " + e.what());
        co_return "";
    }
    // The list still has its full length here: only the bytes of its items were moved away, not
    // the items.
    Trace(a_strTrace + " => " + http::AddressForLog(a_strUrl) + " (" + std::to_string(a_fields.size()) +
          " fields, " + std::to_string(a_ltFiles.size()) + " files, " + std::to_string(bytes) + " bytes)");
    std::string reply =
        co_await request->RequestAsync(true, kTimeoutSeconds, HURLRequest::kTransferLimitSeconds);
    Trace("On" + a_strTrace + "Response => " + std::to_string(reply.size()) + " bytes, " +
          std::to_string(HString::ParsingXmlAllNodes(reply, "url").size()) + " url");
    co_return reply;
}

// Not a coroutine: the checks run and the user's number and session key are read at the moment of
// the call, not when the task is awaited.
engine::Task<std::string> ApiManager::UploadFileAsync(std::vector<UploadFileItem> a_ltFiles,
                                                      std::string a_strDirName) {
    const std::string url = Config::GetString("FILE_API_URL");
    if (!HUtil::IsConnectedInternet() || url.empty() || a_ltFiles.empty() || !engine::Engine::current())
        return Answer("");
    // All or nothing: if the second of three files has no name or no bytes, none of the three is
    // sent.
    for (const auto& item : a_ltFiles) {
        if (item.strFileName.empty() || item.byteData.empty()) {
            Trace("UploadFile Error => bytes is null");
            return Answer("");
        }
    }
    // The fields copy what they need from this user before the function returns. The file count
    // "fc" must be taken before the list is moved into the send.
    const UserData& user = AppData::current().user;
    // The session key lets the file server tell the owner of the user number from anyone else.
    Dictionary fields{{"f", "UploadFile"},
                      {"uno", HString::ToItoa(user.UserNo)},
                      {"dn", std::move(a_strDirName)},
                      {"fc", std::to_string(a_ltFiles.size())},
                      {"ssk", user.SessionKey}};
    return SendFilesAsync(url, std::move(fields), std::move(a_ltFiles), "UploadFile");
}

// A list of one, so an empty name or empty bytes are refused by the list form above.
engine::Task<std::string> ApiManager::UploadFileAsync(std::string a_strFileName,
                                                      std::vector<uint8_t> a_byteImg,
                                                      std::string a_strDirName) {
    std::vector<UploadFileItem> files;
    files.emplace_back(std::move(a_strFileName), std::move(a_byteImg));
    return UploadFileAsync(std::move(files), std::move(a_strDirName));
}

// Sends a stored file under its bare name: "pics\a.png" and "pics/a.png" both give "a.png". A path
// without any separator gives "" before anything is read.
engine::Task<std::string> ApiManager::UploadFileAsync(std::string a_strLocalFilePath,
                                                      std::string a_strDirName) {
    std::string path = a_strLocalFilePath;
    for (char& c : path)
        if (c == '\\') c = '/';
    const size_t slash = path.rfind('/');
    if (slash == std::string::npos) co_return "";
    std::string name = path.substr(slash + 1);
    // Loaded by the path as given, not by the copy with its slashes changed. An unreadable file
    // ends here, while one that loads with no bytes is refused by the list form.
    std::optional<HResLoader::Bytes> bytes =
        co_await HResLoader::LoadFileFromStorageAsync(a_strLocalFilePath);
    if (!bytes) co_return "";
    co_return co_await UploadFileAsync(std::move(name), std::move(*bytes), std::move(a_strDirName));
}

// Uses the upload's sending path with an empty file list, so only the fields go out. The paths are
// passed on as the caller wrote them.
engine::Task<std::string> ApiManager::DeleteFiles(std::string a_strFilePaths) {
    const std::string url = Config::GetString("FILE_API_URL");
    if (!HUtil::IsConnectedInternet() || url.empty() || a_strFilePaths.empty() || !engine::Engine::current())
        return Answer("");
    const UserData& user = AppData::current().user;
    Dictionary fields{{"f", "DeleteFile"},
                      {"fps", std::move(a_strFilePaths)},
                      {"uno", HString::ToItoa(user.UserNo)},
                      {"ssk", user.SessionKey}};
    return SendFilesAsync(url, std::move(fields), {}, "DeleteFile");
}

// Makes no check of its own for a connection or a missing address, unlike the file server calls;
// both cases are left to CallApiAsync.
engine::Task<std::string> ApiManager::GetDiagnosisResultAsync(std::string a_strFeverData) {
    Dictionary fields{{"feverData", std::move(a_strFeverData)}};
    AddCommonFields(fields);
    return CallApiAsync(Config::GetString("DIAGNOSIS_URL"), fields, false, true, kTimeoutSeconds);
}

// Adapts the one-argument callback to the two-argument one of CallApi: the extra value is dropped,
// and an empty callback is accepted.
void ApiManager::CallPublic(std::string a_strUrl, const Dictionary& a_fields, bool a_bPost,
                            StringCallback a_cb) {
    CallApi(
        std::move(a_strUrl), a_fields, {},
        [cb = std::move(a_cb)](std::string a_strReply, std::any) {
            if (cb) cb(std::move(a_strReply));
        },
        false, false, a_bPost, kTimeoutSeconds);
}

void ApiManager::GetMaskMapWithPosCorona(double a_dLat, double a_dLng, StringCallback a_cb) {
    const std::string host = Config::GetString(kMaskStockHostKey);
    if (host.empty()) {
        if (a_cb) a_cb("");
        return;
    }
    // The distance comes from the app values, so before they are loaded, or without this key, it
    // counts as 0.
    const HKeyValueDataNode* value = AppData::current().appValue.FindChild("MASK_MAP_DISTANCE");
    // Rounded to the nearest metre: the circle and the re-query distance use the decimal itself.
    const double read = value ? HString::ToAtod(value->Value(), 0) : 0;
    // A negative, NaN or infinite value becomes 0, as NaN and infinity have no integer form for
    // the cast below. 1500.4 becomes 1500, and 0.4 rounds down to 0.
    const double radius = std::isfinite(read) && read > 0 ? std::round(read) : 0;
    // The cast to an integer keeps decimals out of "m": 1500 is sent as "1500", where the double
    // itself would print as "1500.000000".
    Dictionary fields{{"lat", HString::ToDtoa(a_dLat)},
                      {"lng", HString::ToDtoa(a_dLng)},
                      {"m", std::to_string(static_cast<long long>(radius))}};
    AddCommonFields(fields);
    CallPublic(host + "/corona19-masks/v1/storesByGeo/json/", fields, false, std::move(a_cb));
}

// Everything the service needs is in the address, so the field list is empty and the common fields
// are not added, although the call is a POST.
void ApiManager::GetDustMap(std::string a_strBounds, StringCallback a_cb) {
    const std::string host = Config::GetString(kAirQualityHostKey);
    if (host.empty()) {
        if (a_cb) a_cb("");
        return;
    }
    // The bounds are the caller's text: escaped, so that they stay one query value.
    CallPublic(host + "/map/bounds/?latlng=" + UriEscape::Escape(a_strBounds) +
                   "&token=" + UriEscape::Escape(Config::GetString(kAirQualityTokenKey)),
               {}, true, std::move(a_cb));
}

// The position is part of the path, latitude first and then longitude after a semicolon. Only the
// token needs escaping, since the coordinates are formatted from numbers here.
void ApiManager::GetDustInfo(double a_dLat, double a_dLon, StringCallback a_cb) {
    const std::string host = Config::GetString(kAirQualityHostKey);
    if (host.empty()) {
        if (a_cb) a_cb("");
        return;
    }
    CallPublic(host + "/feed/geo:" + HString::ToDtoa(a_dLat) + ";" + HString::ToDtoa(a_dLon) +
                   "/?token=" + UriEscape::Escape(Config::GetString(kAirQualityTokenKey)),
               {}, true, std::move(a_cb));
}

}  // namespace vesko
