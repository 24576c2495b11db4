/*
 * Holds the one process-wide context behind a lock, starting with the neutral one, so that Get has
 * an answer before anything is installed.
 */
#include "app/core/diary/DiaryRecordContext.h"

#include <mutex>
#include <utility>

namespace vesko {

namespace {

struct Installed {
    std::mutex lock;
    std::shared_ptr<DiaryRecordContext> context = std::make_shared<NeutralDiaryRecordContext>();
};

Installed& installed() {
    static Installed s;
    return s;
}

}  // namespace

std::shared_ptr<DiaryRecordContext> DiaryRecordContext::Get() {
    auto& s = installed();
    std::lock_guard guard(s.lock);
    // The returned copy shares ownership, so a caller's context survives a later Install.
    return s.context;
}

std::shared_ptr<DiaryRecordContext> DiaryRecordContext::Install(
    std::shared_ptr<DiaryRecordContext> a_context) {
    if (!a_context) a_context = std::make_shared<NeutralDiaryRecordContext>();
    auto& s = installed();
    std::lock_guard guard(s.lock);
    return std::exchange(s.context, std::move(a_context));
}

}  // namespace vesko
