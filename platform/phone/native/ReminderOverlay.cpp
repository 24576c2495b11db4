/*
 * Builds and drives a canvas that shows a timed banner and a queue of alarm cards, and also plays
 * the reminder sound. The show and sound calls go through Build first, which creates the widgets
 * on first use, both panels hidden. The banner holds one text and an end time that Tick compares
 * with the clock. Alarms wait in m_alarms, whose front entry is the one on the card; Dismiss
 * removes it and the card is filled again from the new front. The state queries read the widgets
 * themselves, so they report what is active now.
 */
#include "platform/phone/native/ReminderOverlay.h"

#include "platform/engine/Engine.h"
#include "platform/engine/Log.h"
#include "platform/engine/Object.h"
#include "platform/engine/media/AudioClip.h"
#include "platform/engine/media/AudioSource.h"
#include "platform/engine/ui/Button.h"
#include "platform/engine/ui/Canvas.h"
#include "platform/engine/ui/CanvasScaler.h"
#include "platform/engine/ui/GraphicRaycaster.h"
#include "platform/engine/ui/Image.h"
#include "platform/engine/ui/RectTransform.h"
#include "platform/engine/ui/Text.h"
#include "platform/phone/OverlayWidgets.h"

namespace vesko::phone {

using namespace vesko::engine;
using overlay::Box;
using overlay::Fill;
using overlay::Label;

namespace {

constexpr Color kCard{1, 1, 1, 1};
constexpr Color kInk{0.13f, 0.13f, 0.13f, 1};
constexpr Color kAccent{0.96f, 0.45f, 0.33f, 1};

}  // namespace

// The dismiss button's listener holds a plain pointer to this object, so the widgets must stop
// reacting before it is gone.
ReminderOverlay::~ReminderOverlay() {
    if (Object* root = m_root.Get()) {
        // Destruction waits for the end of the frame; until then the button must not reach this object.
        root->SetActive(false);
        Object::Destroy(root);
    }
}

// Returns at once while the root exists, so callers may run it before each use. Without a current
// engine it creates nothing and returns false, and the callers then drop their request.
bool ReminderOverlay::Build() {
    if (m_root.Get()) return true;
    if (!Engine::current()) return false;
    Object* root = Object::Create("AndroidSideOverlay");
    Object::DontDestroyOnLoad(root);
    RectTransform::Ensure(*root);
    auto* canvas = root->AddComponent<Canvas>();
    canvas->SetSortingOrder(kSortingOrder);
    auto* scaler = root->AddComponent<CanvasScaler>();
    scaler->SetUiScaleMode(CanvasScaler::ScaleMode::ScaleWithScreenSize);
    // The sizes below are in units of this reference: at a width of 1080 the 1020 wide banner,
    // centred, leaves 30 on either side.
    scaler->SetReferenceResolution({1080, 1920});
    root->AddComponent<GraphicRaycaster>();
    root->AddComponent<AudioSource>();
    m_root.Reset(root);

    // The banner: a card at the top, as a phone's heads-up notification; it lets taps through.
    Object* banner = Box("Banner", root, {0.5f, 1}, {0.5f, 1}, {0.5f, 1}, {0, -40}, {1020, 230});
    Fill(banner, kCard, false);
    Fill(Box("Accent", banner, {0, 0}, {0, 1}, {0, 0.5f}, {0, 0}, {16, 0}), kAccent, false);
    m_bannerTitle.Reset(Label("Title", banner, {0, 1}, {1, 1}, {10, -50}, {-100, 60}, 38,
                              Text::FontStyle::Bold, TextAnchor::MiddleLeft, kInk));
    m_bannerMessage.Reset(Label("Message", banner, {0, 0}, {1, 1}, {10, -35}, {-100, -100}, 40,
                                Text::FontStyle::Normal, TextAnchor::UpperLeft, kInk));
    // Both panels start inactive, so building them for a sound alone puts nothing on the screen;
    // ShowBanner and ShowFirstAlarm switch them on.
    banner->SetActive(false);
    m_banner.Reset(banner);

    // The alarm: the screen dimmed (taps stop here) under a card with its dismiss button.
    Object* alarm = Box("Alarm", root, {0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {0, 0});
    Fill(alarm, {0, 0, 0, 0.6f}, true);
    Object* card = Box("Card", alarm, {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {900, 640});
    Fill(card, kCard, true);
    m_alarmTitle.Reset(Label("Title", card, {0, 1}, {1, 1}, {0, -90}, {-80, 80}, 48, Text::FontStyle::Bold,
                             TextAnchor::MiddleCenter, kInk));
    m_alarmMessage.Reset(Label("Message", card, {0, 0}, {1, 1}, {0, 20}, {-100, -330}, 42,
                               Text::FontStyle::Normal, TextAnchor::MiddleCenter, kInk));
    Object* button = Box("BtnDismiss", card, {0.5f, 0}, {0.5f, 0}, {0.5f, 0}, {0, 50}, {600, 130});
    auto* buttonImage = Fill(button, kAccent, true);
    auto* btn = button->AddComponent<Button>();
    btn->SetTargetGraphic(buttonImage);
    // The press takes the same path as a direct call of Dismiss, so the queue and the card stay in
    // step.
    btn->onClick().AddListener([this] { Dismiss(); });
    m_alarmButton.Reset(Label("Text", button, {0, 0}, {1, 1}, {0, 0}, {0, 0}, 44, Text::FontStyle::Bold,
                              TextAnchor::MiddleCenter, Color::White()));
    m_btnDismiss.Reset(btn);
    alarm->SetActive(false);
    m_alarm.Reset(alarm);
    // A banner that comes while an alarm card is up shows above its dimming.
    banner->SetAsLastSibling();
    return true;
}

// The end time is set anew on each call, so a second banner gets its full time: shown at 12.0 it
// stays until the first Tick at 17.0 or later.
void ReminderOverlay::ShowBanner(const std::string& a_strTitle, const std::string& a_strMessage,
                                 double a_dNow) {
    if (!Build()) return;
    m_bannerTitle->SetText(a_strTitle);
    m_bannerMessage->SetText(a_strMessage);
    m_banner->SetActive(true);
    m_dBannerUntil = a_dNow + kBannerSeconds;
}

void ReminderOverlay::ShowAlarm(const std::string& a_strTitle, const std::string& a_strMessage,
                                const std::string& a_strButton) {
    if (!Build()) return;
    // The alarm is queued even when another is up. With one already on the card the size becomes 2
    // and the card is left as it is; a size of 1 means that nothing was showing, so the new one is
    // displayed at once.
    m_alarms.push_back({a_strTitle, a_strMessage, a_strButton});
    if (m_alarms.size() == 1) ShowFirstAlarm();
}

// Makes the card match the front of the queue and hides it when the queue is empty. It must run
// after each change of the front entry, as Dismiss does.
void ReminderOverlay::ShowFirstAlarm() {
    Object* alarm = m_alarm.Get();
    if (!alarm) return;
    if (m_alarms.empty()) {
        alarm->SetActive(false);
        return;
    }
    const Alarm& a = m_alarms.front();
    m_alarmTitle->SetText(a.title);
    m_alarmMessage->SetText(a.message);
    m_alarmButton->SetText(a.button);
    alarm->SetActive(true);
}

void ReminderOverlay::Tick(double a_dNow) {
    Object* banner = m_banner.Get();
    // Time is looked at only here, so without calls of Tick the banner stays up.
    if (banner && banner->activeSelf() && a_dNow >= m_dBannerUntil) banner->SetActive(false);
}

void ReminderOverlay::Dismiss() {
    // A press with nothing queued must stop here, since pop_front on an empty deque is undefined.
    // With three queued, one press leaves two and the second alarm takes over the card.
    if (m_alarms.empty()) return;
    m_alarms.pop_front();
    ShowFirstAlarm();
}

void ReminderOverlay::PlaySound(const std::string& a_strResource) {
    if (!Build()) return;
    // The clip is checked before the source is touched, so a missing sound costs a warning and
    // leaves the source's current clip in place.
    auto clip = AudioClip::Load(a_strResource);
    if (!clip) {
        Log::Warning("Android side: no reminder sound " + a_strResource);
        return;
    }
    // There is one source for the whole overlay, so a new sound takes the place of the clip set
    // before it.
    auto* source = m_root->GetComponent<AudioSource>();
    source->SetClip(std::move(clip));
    source->Play();
}

bool ReminderOverlay::bannerShown() const {
    Object* banner = m_banner.Get();
    return banner && banner->activeSelf();
}

bool ReminderOverlay::alarmShown() const {
    Object* alarm = m_alarm.Get();
    return alarm && alarm->activeSelf();
}

std::string ReminderOverlay::bannerText() const {
    // The labels keep their last text while hidden, so the state is checked first to avoid
    // returning an old banner.
    if (!bannerShown()) return {};
    return m_bannerTitle->text() + "\n" + m_bannerMessage->text();
}

std::string ReminderOverlay::alarmText() const {
    if (!alarmShown()) return {};
    return m_alarmTitle->text() + "\n" + m_alarmMessage->text();
}

}  // namespace vesko::phone
