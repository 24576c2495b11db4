/*
 * Collects form parts, then sends them through an http::HttpTransfer that a task on the dispatcher
 * polls once a frame. RequestAsync runs up to three tasks, an idle timer, an overall limit and the
 * request itself, and waits until one of them settles the State they share; the first to set done
 * decides the result. Address, key, fields and headers must be in place before RequestAsync,
 * because OnRequest takes them when it starts.
 */
#include "framework/core/net/HURLRequest.h"

#include <memory>
#include <utility>

#include "framework/core/data/HString.h"
#include "framework/core/dispatch/CallGuarded.h"
#include "framework/core/dispatch/HProcManager.h"
#include "framework/core/net/CurlEasy.h"
#include "framework/core/resources/HUtil.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Log.h"

namespace vesko {

using engine::Log;

HURLRequest::HURLRequest(std::string a_strURL, std::string a_strSecretKey)
    : requestURL(std::move(a_strURL)), secretKey(std::move(a_strSecretKey)) {}

// The value is encrypted here, with the key held at this moment; a later change of secretKey
// leaves fields already added as they are. Form and log record get the same text.
void HURLRequest::AddArgument(std::string_view a_strArgument, std::string_view a_strValue) {
    http::FormPart part;
    part.name = std::string(a_strArgument);
    part.value = secretKey.empty() ? std::string(a_strValue) : HString::EncryptAES256(a_strValue, secretKey);
    m_ltArguments.push_back(part.name + "=" + part.value);
    formWWW.push_back(std::move(part));
}

void HURLRequest::AddArgument(std::string_view a_strArgument, int a_nVal) {
    AddArgument(a_strArgument, HString::ToItoa(a_nVal));
}

void HURLRequest::AddFile(std::string_view a_strArgument, std::string_view a_strFilename,
                          std::vector<uint8_t> a_byteData) {
    static constexpr uint8_t kPngSignature[] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    // The size test comes first because std::equal reads eight bytes without checking the vector's
    // end. The bare eight-byte signature counts as application/octet-stream, nine or more bytes
    // with that start as image/png.
    const bool png = a_byteData.size() >= 9 &&
                     std::equal(std::begin(kPngSignature), std::end(kPngSignature), a_byteData.begin());
    http::FormPart part;
    part.name = std::string(a_strArgument);
    part.isFile = true;
    part.fileName = std::string(a_strFilename);
    part.contentType = png ? "image/png" : "application/octet-stream";
    part.data = std::move(a_byteData);
    m_ltArguments.push_back(part.name + "=" + part.fileName);
    formWWW.push_back(std::move(part));
}

std::string HURLRequest::ToArgumentsString() const {
    std::string out = requestURL;
    // Records "a=1" and "b=2" give the address followed by ?a=1&b=2; nothing is escaped here.
    for (size_t i = 0; i < m_ltArguments.size(); ++i) {
        out += i == 0 ? '?' : '&';
        out += m_ltArguments[i];
    }
    return out;
}

http::Headers HURLRequest::HeaderList() {
    http::Headers headers;
    HKeyValueDataNode& root = *m_headers.ToKeyValueDataNode();
    for (int i = 0; i < root.Count(); ++i)
        if (const auto child = root[i]) headers.emplace_back(child->Key(), child->Value());
    return headers;
}

engine::FrameTask HURLRequest::OnTimer(float a_fTimeSec, HRunnable::Func a_cb) {
    co_await engine::Seconds{a_fTimeSec};
    if (a_cb) a_cb();
}

// The count starts over in each frame that finds the counter changed: with a limit of 10 seconds
// and the last bytes at second 8, a_cb runs at about second 18. Without a counter this is a plain
// timer; without an engine it ends and a_cb is not called.
engine::FrameTask HURLRequest::OnIdleTimer(float a_fIdleSec, std::shared_ptr<const int64_t> a_moved,
                                           HRunnable::Func a_cb) {
    const engine::Engine* e = engine::Engine::current();
    if (!e) co_return;
    int64_t seen = a_moved ? *a_moved : 0;
    double quietSince = e->time();
    for (;;) {
        co_await engine::NextFrame{};
        e = engine::Engine::current();
        if (!e) co_return;
        if (a_moved && *a_moved != seen) {
            seen = *a_moved;
            quietSince = e->time();
        } else if (e->time() - quietSince >= a_fIdleSec) {
            break;
        }
    }
    if (a_cb) a_cb();
}

engine::FrameTask HURLRequest::OnRequest(ResultCallback a_cbRequestResult, std::any a_obj,
                                         bool a_bRequestPost, std::shared_ptr<int64_t> a_moved,
                                         std::shared_ptr<long> a_status) {
    const auto answer = [&](std::string a_strText) {
        if (a_cbRequestResult)
            detail::CallGuarded("HURLRequest result callback",
                                [&] { a_cbRequestResult(std::move(a_strText), a_obj); });
    };
    if (!HUtil::IsConnectedInternet()) {
        answer("");
        co_return;
    }
    if (requestURL.empty()) co_return;  // no result: the time-out decides

    // Everything the transfer needs is copied now; `this` is not touched after the first wait.
    const std::string url = requestURL;
    std::unique_ptr<http::HttpTransfer> transfer =
        http::HttpTransfer::Start(url, a_bRequestPost, a_bRequestPost ? formWWW : http::Form{}, HeaderList());
    if (!transfer) co_return;
    while (!transfer->Poll()) {
        // Feeds OnIdleTimer, which starts its count over as long as this number keeps changing.
        if (a_moved) *a_moved = transfer->BytesMoved();
        co_await engine::NextFrame{};
    }

    const http::Outcome& outcome = transfer->outcome();
    // A reply refused for its status came whole; one cut off midway is no reply.
    if (a_status) *a_status = outcome.ok || outcome.status >= 400 ? outcome.status : 0;
    // The status is stored before any answer, because the answer lets RequestAsync complete and
    // read it.
    if (!outcome.ok) {
        Log::Error(http::AddressForLog(url) + " / " + outcome.error);
        answer("Error : " + outcome.error);
        co_return;
    }
    auto text = http::BodyAsText(outcome);
    if (!text) {
        Log::Exception(http::AddressForLog(url) + " / the reply body cannot be read as " +
                       outcome.contentType);
        // Ends without an answer: the idle timer then yields kTimeoutText, or RequestAsync gives
        // "" when there is no such timer.
        co_return;
    }
    answer(std::move(*text));
}

engine::Task<std::string> HURLRequest::RequestAsync(bool a_bRequestPost, float a_fFailTimer,
                                                    float a_fCallLimit) {
    HProcManager* dispatcher = HProcManager::Init();
    if (!dispatcher) {
        Log::Exception("HURLRequest.RequestAsync: there is no dispatcher to run the request");
        co_return "";
    }
    // The callbacks hold this by shared_ptr, so one that runs after the coroutine has gone still
    // finds valid memory.
    struct State {
        bool done = false;
        std::string response;
        engine::FrameTaskHandle timer, limit, request;
        engine::Ref<HProcManager> dispatcher;
        // The bytes the transfer has moved, which keep the time-out from running out.
        std::shared_ptr<int64_t> moved = std::make_shared<int64_t>(0);
        std::shared_ptr<long> status = std::make_shared<long>(0);
    };
    auto state = std::make_shared<State>();
    state->dispatcher.Reset(dispatcher);
    // Stops the tasks however this call ends, its awaiter being stopped included.
    struct StopTasks {
        std::shared_ptr<State> state;
        ~StopTasks() {
            if (HProcManager* pm = state->dispatcher.Get()) {
                pm->StopFrameTask(state->timer);
                pm->StopFrameTask(state->limit);
                pm->StopFrameTask(state->request);
            }
        }
    } stopTasks{state};
    // Used by both timers. done is set before the request is stopped, so a result that still
    // arrives is ignored.
    const auto timedOut = [state] {
        if (state->done) return;
        state->done = true;
        state->response = kTimeoutText;
        if (HProcManager* pm = state->dispatcher.Get()) pm->StopFrameTask(state->request);
    };

    const bool hasTimer = a_fFailTimer > 0;
    if (hasTimer) {
        // Started before the request, so state->timer already holds its handle whenever the result
        // callback stops it.
        state->timer = dispatcher->StartFrameTask(OnIdleTimer(a_fFailTimer, state->moved, timedOut));
    }
    // A reply that trickles in keeps the idle timer from running out; this one ends the call regardless.
    if (a_fCallLimit > 0) state->limit = dispatcher->StartFrameTask(OnTimer(a_fCallLimit, timedOut));
    state->request = dispatcher->StartFrameTask(OnRequest(
        [state](std::string a_strText, std::any) {
            if (state->done) return;
            state->done = true;
            state->response = std::move(a_strText);
            if (HProcManager* pm = state->dispatcher.Get()) pm->StopFrameTask(state->timer);
        },
        {}, a_bRequestPost, state->moved, state->status));

    // With an idle timer, a request that ended without a result is left to that timer: the byte
    // count stands still, so the time-out follows. If the dispatcher goes, the response stays
    // empty.
    while (!state->done) {
        HProcManager* pm = state->dispatcher.Get();
        if (!pm) break;
        // Without a timer, a request task that ended without a result gives "".
        if (!hasTimer && !pm->IsFrameTaskRunning(state->request)) break;
        co_await engine::NextFrame{};
    }
    // Writes to the member after the waits, so the HURLRequest must outlive this coroutine,
    // although the OnRequest task does not need it.
    responseStatus = *state->status;
    co_return state->response;
}

}  // namespace vesko
