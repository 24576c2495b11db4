#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace vesko::engine {
class Engine;
}

namespace vesko::phone {

// The phone's runtime permissions, asked for by name ("android.permission.CAMERA"), for one engine. A request
// opens the system's dialog: the application loses the input focus at once (the engine's
// SendApplicationFocus(false), which components hear in OnApplicationFocus) and gets it back when the dialog
// closes, at the start of the next frame unless a delay is scripted; the dialog's answer holds from then on.
// A request while the dialog is open joins it. On a desktop every permission is granted and every dialog
// grants; tests script refusals and delays. Main thread only.
class Permissions {
public:
    enum class Answer { Grant, Refuse };

    explicit Permissions(engine::Engine& a_engine);
    ~Permissions();
    Permissions(const Permissions&) = delete;
    Permissions& operator=(const Permissions&) = delete;

    static Permissions& Of(engine::Engine& a_engine);

    // Whether the permission is granted now; an empty name names none and is never granted.
    bool IsGranted(std::string_view a_strPermission) const;
    // Opens the dialog for the permission (or joins the open one); nothing for an empty name.
    void Request(std::string_view a_strPermission);

    // False from a request until its dialog has closed.
    bool HasFocus() const { return !m_bDialogOpen; }
    bool IsDialogOpen() const { return m_bDialogOpen; }
    // Every permission requested, in order, empty names left out.
    const std::vector<std::string>& Requests() const { return m_ltRequests; }

    // Scripting. The state before any dialog: a permission not scripted is granted.
    void SetGranted(std::string_view a_strPermission, bool a_bGranted);
    // What the dialog answers for the permission; Grant unless scripted.
    void SetAnswer(std::string_view a_strPermission, Answer a_answer);
    // Not granted, and the dialog refuses it.
    void Refuse(std::string_view a_strPermission);
    // Frames from a request until the dialog closes; 1 by default. The dialog closes at the start of a frame,
    // so 1 or less means the next frame: the focus never comes back inside the call that lost it.
    void SetFocusDelayFrames(int a_nFrames) { m_nFocusDelayFrames = a_nFrames; }
    int FocusDelayFrames() const { return m_nFocusDelayFrames; }
    // Back to the desktop's: everything granted, dialogs that grant after one frame, no requests.
    void Reset();

private:
    void CloseDialogWhenDue();

    engine::Engine& m_engine;
    int m_nHook = 0;
    std::map<std::string, bool, std::less<>> m_dicGranted;
    std::map<std::string, Answer, std::less<>> m_dicAnswers;
    std::vector<std::string> m_ltRequests;
    // The permissions the open dialog asks for.
    std::vector<std::string> m_ltAsked;
    bool m_bDialogOpen = false;
    int64_t m_nCloseFrame = 0;
    int m_nFocusDelayFrames = 1;
};

}  // namespace vesko::phone
