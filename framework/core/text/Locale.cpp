/*
 * Keeps the locale code last reported by the phone and hands it to the string tables. UpdateLocale
 * only starts the coroutine; the code and the tables change when the answer arrives, and until
 * then readers get the previous value.
 */
#include "framework/core/text/Locale.h"

#include <utility>

#include "framework/core/AppHooks.h"
#include "framework/core/text/Language.h"

namespace vesko {

namespace {

std::string& _Locale() {
    static std::string locale = "us";
    return locale;
}

std::string Lower(std::string a_text) {
    for (char& c : a_text) {
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    }
    return a_text;
}

}  // namespace

const std::string& Locale::current() { return _Locale(); }

// Lowered again because SetForTests stores its text as given, without the lowering that Refresh
// does.
std::string Locale::currentValid() { return Lower(_Locale()) == "kr" ? "kr" : "us"; }

void Locale::UpdateLocale() { StartFrameTask(Refresh()); }

engine::FrameTask Locale::Refresh() {
    // Held for the whole wait: hooks installed meanwhile do not pull the answering object away.
    const std::shared_ptr<AppHooks> hooks = AppHooks::Get();
    auto request = hooks->GetLocaleAsync();
    const std::string answer = co_await request;
    if (answer.empty()) co_return;
    _Locale() = Lower(answer);
    Language::SetLocale(_Locale());
}

void Locale::ResetForTests() { _Locale() = "us"; }

void Locale::SetForTests(std::string a_strLocale) { _Locale() = std::move(a_strLocale); }

}  // namespace vesko
