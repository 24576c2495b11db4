#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <string>

#include "platform/engine/Ref.h"

namespace vesko::engine {
class Button;
class Object;
}  // namespace vesko::engine

namespace vesko::phone {

// How the next ad loads: Auto loads when a unit id is given and fails otherwise; tests script the others.
enum class AdLoadOutcome { Auto, Loaded, Failed };

// The mobile advertising service of the phone edition: ads are placeholders drawn on a canvas of their own,
// above every popup and the toast and below the Android side's reminder overlay. Every event is posted to
// the main thread and reaches its handler at the next frame-task phase, unless the ad is gone by then.
class AdService {
public:
    static constexpr int32_t kSortingOrder = 1'050'000'000;
    // The standard banner (320 x 50 points) on the 1080-wide design canvas.
    static constexpr float kBannerWidth = 1080;
    static constexpr float kBannerHeight = 169;

    // The outcomes of the next loads in order; once they are used up, Auto.
    static void ScriptOutcomes(std::deque<AdLoadOutcome> a_outcomes);
    static int LoadRequests() { return s_nLoadRequests; }
    static void ResetForTests();

    // The overlay's root (made on first use), none without an engine.
    static engine::Object* Overlay();

    // The outcome of one load of an ad for the unit id.
    static bool NextLoadSucceeds(const std::string& a_strUnitId);

private:
    static inline std::deque<AdLoadOutcome> s_outcomes;
    static inline int s_nLoadRequests = 0;
    static inline engine::Ref<engine::Object> s_overlay;
};

// A standard banner at the bottom of the screen. It shows once it has loaded (and while not hidden); its
// close mark closes it.
class AdBannerView {
public:
    std::function<void()> OnAdLoaded;
    std::function<void(const std::string& a_strError)> OnAdFailedToLoad;
    std::function<void()> OnAdClosed;

    explicit AdBannerView(std::string a_strUnitId);
    ~AdBannerView();
    AdBannerView(const AdBannerView&) = delete;
    AdBannerView& operator=(const AdBannerView&) = delete;

    void LoadAd();
    void Show();
    void Hide();

    bool IsLoaded() const { return m_state->loaded; }
    // Drawn on the screen now.
    bool IsShown() const;
    engine::Button* closeButton() const;
    const std::string& unitId() const { return m_strUnitId; }

private:
    struct State {
        bool loaded = false;
        bool hidden = false;
        engine::Ref<engine::Object> view;
        engine::Ref<engine::Button> close;
    };
    void Build();
    void Close();
    void Apply();

    std::string m_strUnitId;
    std::shared_ptr<State> m_state;
};

// A full-screen ad: loads, shows when asked after it has loaded, and is closed by a tap or the back key.
class AdInterstitial {
public:
    std::function<void()> OnAdLoaded;
    std::function<void()> OnAdClosed;

    explicit AdInterstitial(std::string a_strUnitId);
    ~AdInterstitial();
    AdInterstitial(const AdInterstitial&) = delete;
    AdInterstitial& operator=(const AdInterstitial&) = delete;

    void LoadAd();
    bool IsLoaded() const { return m_state->loaded; }
    // Nothing unless loaded; a shown ad is used up and must be loaded again.
    void Show();
    bool IsShown() const;
    // The placeholder's full-screen button.
    engine::Button* closeButton() const;
    void Close();

private:
    struct State {
        bool loaded = false;
        engine::Ref<engine::Object> view;
        engine::Ref<engine::Button> close;
    };

    std::string m_strUnitId;
    std::shared_ptr<State> m_state;
};

}  // namespace vesko::phone
