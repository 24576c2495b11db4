/*
 * Settles permission requests on the frame loop. Request records the name and takes the focus away
 * when no dialog is open; the Input phase hook waits for the close frame, turns every waiting name
 * into a stored grant or refusal, and gives the focus back. IsGranted reads only the stored
 * results.
 */
#include "platform/phone/permissions/Permissions.h"

#include <utility>

#include "platform/engine/Engine.h"

namespace vesko::phone {

Permissions::Permissions(engine::Engine& a_engine) : m_engine(a_engine) {
    m_nHook = m_engine.AddPhaseHook(engine::FramePhase::Input, [this] { CloseDialogWhenDue(); });
}

Permissions::~Permissions() { m_engine.RemovePhaseHook(m_nHook); }

Permissions& Permissions::Of(engine::Engine& a_engine) { return a_engine.Extension<Permissions>(); }

bool Permissions::IsGranted(std::string_view a_strPermission) const {
    if (a_strPermission.empty()) return false;
    auto it = m_dicGranted.find(a_strPermission);
    return it == m_dicGranted.end() || it->second;
}

void Permissions::Request(std::string_view a_strPermission) {
    if (a_strPermission.empty()) return;
    m_ltRequests.emplace_back(a_strPermission);
    m_ltAsked.emplace_back(a_strPermission);
    if (m_bDialogOpen) return;
    m_bDialogOpen = true;
    // Fixed by the request that opens the dialog, so one that joins later does not postpone it:
    // opened at frame 10 with a delay of 3, it closes at frame 13.
    m_nCloseFrame = m_engine.frameCount() + m_nFocusDelayFrames;
    m_engine.SendApplicationFocus(false);
}

void Permissions::CloseDialogWhenDue() {
    if (!m_bDialogOpen || m_engine.frameCount() < m_nCloseFrame) return;
    for (const std::string& name : std::exchange(m_ltAsked, {})) {
        // A dialog never takes back what is granted already.
        auto answer = m_dicAnswers.find(name);
        // IsGranted is true for a name without an entry, so a Refuse answer takes effect only if
        // false was stored before; hence Refuse sets both.
        const bool grants = answer == m_dicAnswers.end() || answer->second == Answer::Grant;
        m_dicGranted.insert_or_assign(name, IsGranted(name) || grants);
    }
    // Cleared before the focus returns, so a request made while the focus event is handled opens a
    // new dialog.
    m_bDialogOpen = false;
    m_engine.SendApplicationFocus(true);
}

void Permissions::SetGranted(std::string_view a_strPermission, bool a_bGranted) {
    m_dicGranted.insert_or_assign(std::string(a_strPermission), a_bGranted);
}

void Permissions::SetAnswer(std::string_view a_strPermission, Answer a_answer) {
    m_dicAnswers.insert_or_assign(std::string(a_strPermission), a_answer);
}

void Permissions::Refuse(std::string_view a_strPermission) {
    SetGranted(a_strPermission, false);
    SetAnswer(a_strPermission, Answer::Refuse);
}

void Permissions::Reset() {
    m_dicGranted.clear();
    m_dicAnswers.clear();
    m_ltRequests.clear();
    m_ltAsked.clear();
    m_nFocusDelayFrames = 1;
    if (std::exchange(m_bDialogOpen, false)) m_engine.SendApplicationFocus(true);
}

}  // namespace vesko::phone
