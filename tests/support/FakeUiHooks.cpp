/*
 * Records button sounds and lets a test answer the picker dialogs that the fake has queued. The
 * scoped installer swaps the fake in and later reinstalls the hooks it displaced.
 */
#include "tests/support/FakeUiHooks.h"

#include "platform/engine/ui/Button.h"

namespace vesko::test {

void FakeUiHooks::PlayButtonSound(engine::Button* a_button) {
    ++buttonSoundCount;
    buttonSounds.emplace_back(a_button);
}

bool FakeUiHooks::AnswerPicker(bool a_bOk, DateTime a_picked) {
    if (pickers.empty()) return false;
    PickerRequest request = std::move(pickers.front());
    // Removed before the callback runs, because the callback may open another dialog and so change
    // pickers.
    pickers.erase(pickers.begin());
    if (request.cb) request.cb(a_bOk, a_picked);
    return true;
}

ScopedUiHooks::ScopedUiHooks()
    : m_fake(std::make_shared<FakeUiHooks>()), m_previous(UiHooks::Install(m_fake)) {}

ScopedUiHooks::~ScopedUiHooks() { UiHooks::Install(m_previous); }

}  // namespace vesko::test
