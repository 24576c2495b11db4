/*
 * Draws placeholder banners and full-screen ads on one shared overlay and reports their loading
 * and closing through posted callbacks. A load takes its outcome from AdService at once, then
 * posts the rest of the work to the main thread. Each ad is the sole lasting owner of its State,
 * and posted work holds only a weak pointer to it, so destroying the ad also cancels its pending
 * events. The banner keeps its view and toggles it, while the interstitial builds a view for each
 * showing and destroys it on closing.
 */
#include "platform/phone/ads/AdService.h"

#include <utility>

#include "platform/engine/Component.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Log.h"
#include "platform/engine/Object.h"
#include "platform/engine/ui/Button.h"
#include "platform/engine/ui/Canvas.h"
#include "platform/engine/ui/CanvasScaler.h"
#include "platform/engine/ui/GraphicRaycaster.h"
#include "platform/engine/ui/Image.h"
#include "platform/engine/ui/Input.h"
#include "platform/engine/ui/RectTransform.h"
#include "platform/engine/ui/Text.h"
#include "platform/phone/OverlayWidgets.h"

namespace vesko::phone {

using namespace vesko::engine;
using overlay::Box;

namespace {

Image* Fill(Object* a_object, Color a_color) { return overlay::Fill(a_object, a_color, true); }

void Label(Object* a_parent, const std::string& a_strText, int a_nFontSize, Color a_color) {
    // Anchors from corner to corner with zero extra size make the text cover its whole parent.
    Object* o = Box("Text", a_parent, {0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {0, 0});
    auto* text = o->AddComponent<Text>();
    text->SetText(a_strText);
    text->SetFontSize(a_nFontSize);
    text->SetAlignment(TextAnchor::MiddleCenter);
    text->SetColor(a_color);
    text->SetRaycastTarget(false);
}

// Posts the work to the main thread; it runs only while the state it belongs to lives.
template <class S>
void PostWhileAlive(const std::shared_ptr<S>& a_state, std::function<void()> a_work) {
    Engine* e = Engine::current();
    // Without an engine the work is dropped, so no event is reported.
    if (!e) return;
    e->Post([weak = std::weak_ptr<S>(a_state), work = std::move(a_work)] {
        // The lock is a check only: the temporary pointer is gone before the work runs, so a
        // handler that destroys the ad frees its state right then. That is why handlers are copied
        // before they are called.
        if (weak.lock()) work();
    });
}

void DestroyView(Ref<Object>& a_view) {
    if (Object* view = a_view.Get()) {
        // Destruction waits for the end of the frame; until then its buttons must not answer.
        view->SetActive(false);
        Object::Destroy(view);
    }
    a_view.Reset(nullptr);
}

// The back key closes a shown interstitial, as the phone's own ad screen does: it takes the press before
// the screens below see it, so that one press closes the ad and nothing else.
class InterstitialBackKey : public Component {
public:
    void Take(std::function<void()> a_onBack) {
        Input* input = Input::Current();
        // One registration per component: a second Take is ignored and keeps the first handler.
        if (!input || m_nTaker) return;
        m_onBack = std::move(a_onBack);
        m_nTaker = input->AddKeyTaker([this](KeyCode a_key) {
            // Returning false passes the key on; returning true uses it up.
            if (a_key != KeyCode::Escape || !isActiveAndEnabled()) return false;
            if (m_onBack) m_onBack();
            return true;
        });
    }
    void OnDestroy() override {
        // The key taker captures this component, so it must be removed before the component goes
        // away.
        if (Input* input = Input::Current(); input && m_nTaker) input->RemoveKeyTaker(m_nTaker);
        m_nTaker = 0;
    }

private:
    std::function<void()> m_onBack;
    int m_nTaker = 0;
};

constexpr Color kPlaceholder{0.85f, 0.87f, 0.9f, 1};
constexpr Color kInk{0.25f, 0.25f, 0.25f, 1};

}  // namespace

void AdService::ScriptOutcomes(std::deque<AdLoadOutcome> a_outcomes) { s_outcomes = std::move(a_outcomes); }

void AdService::ResetForTests() {
    s_outcomes.clear();
    s_nLoadRequests = 0;
    if (Object* overlay = s_overlay.Get()) Object::Destroy(overlay);
    s_overlay.Reset(nullptr);
}

bool AdService::NextLoadSucceeds(const std::string& a_strUnitId) {
    // Counted before the outcome is known, so failed loads count too.
    ++s_nLoadRequests;
    AdLoadOutcome outcome = AdLoadOutcome::Auto;
    if (!s_outcomes.empty()) {
        outcome = s_outcomes.front();
        s_outcomes.pop_front();
    }
    // With a script of Failed then Loaded, the first load fails, the second succeeds whatever its
    // unit id, and the third goes by its unit id.
    if (outcome == AdLoadOutcome::Auto) return !a_strUnitId.empty();
    return outcome == AdLoadOutcome::Loaded;
}

Object* AdService::Overlay() {
    if (Object* overlay = s_overlay.Get()) return overlay;
    if (!Engine::current()) return nullptr;
    Object* root = Object::Create("AdServiceOverlay");
    // The root stays across scene changes, since s_overlay is shared by all ads.
    Object::DontDestroyOnLoad(root);
    RectTransform::Ensure(*root);
    root->AddComponent<Canvas>()->SetSortingOrder(kSortingOrder);
    auto* scaler = root->AddComponent<CanvasScaler>();
    scaler->SetUiScaleMode(CanvasScaler::ScaleMode::ScaleWithScreenSize);
    scaler->SetReferenceResolution({1080, 1920});
    root->AddComponent<GraphicRaycaster>();
    s_overlay.Reset(root);
    return root;
}

// ---- banner ----

AdBannerView::AdBannerView(std::string a_strUnitId)
    : m_strUnitId(std::move(a_strUnitId)), m_state(std::make_shared<State>()) {}

AdBannerView::~AdBannerView() { DestroyView(m_state->view); }

void AdBannerView::Build() {
    // A view from an earlier load is used again.
    if (m_state->view.Get()) return;
    Object* overlay = AdService::Overlay();
    if (!overlay) return;
    // Anchors and pivot at the bottom centre rest the banner on the lower edge of the screen.
    Object* view = Box("AdBanner", overlay, {0.5f, 0}, {0.5f, 0}, {0.5f, 0}, {0, 0},
                       {AdService::kBannerWidth, AdService::kBannerHeight});
    Fill(view, kPlaceholder);
    Label(view, "Ad", 48, kInk);
    Object* mark = Box("BtnClose", view, {1, 1}, {1, 1}, {1, 1}, {0, 0}, {64, 64});
    auto* button = mark->AddComponent<Button>();
    button->SetTargetGraphic(Fill(mark, Color{0.6f, 0.6f, 0.6f, 1}));
    Label(mark, "x", 40, Color::White());
    button->onClick().AddListener([this] { Close(); });
    m_state->view.Reset(view);
    m_state->close.Reset(button);
}

void AdBannerView::LoadAd() {
    // Taken at the call and not in the posted work, so scripted outcomes follow the order of the
    // LoadAd calls.
    const bool ok = AdService::NextLoadSucceeds(m_strUnitId);
    PostWhileAlive(m_state, [this, ok] {
        if (!ok) {
            // A failed reload also hides a banner that was showing from an earlier load.
            m_state->loaded = false;
            Apply();
            // A copy: the handler may destroy this banner.
            auto failed = OnAdFailedToLoad;
            if (failed) failed(m_strUnitId.empty() ? "no unit id" : "no fill");
            return;
        }
        m_state->loaded = true;
        Build();
        // Hide may have been called before the load finished; this keeps the new view hidden then.
        Apply();
        auto loaded = OnAdLoaded;
        if (loaded) loaded();
    });
}

void AdBannerView::Show() {
    m_state->hidden = false;
    Apply();
}

void AdBannerView::Hide() {
    m_state->hidden = true;
    Apply();
}

void AdBannerView::Apply() {
    if (Object* view = m_state->view.Get()) view->SetActive(m_state->loaded && !m_state->hidden);
}

// Only hides the view, which a later successful load shows again. The closed event is posted, so
// its handler runs after the button's click has returned and may destroy the banner.
void AdBannerView::Close() {
    m_state->loaded = false;
    Apply();
    PostWhileAlive(m_state, [this] {
        auto closed = OnAdClosed;
        if (closed) closed();
    });
}

bool AdBannerView::IsShown() const {
    Object* view = m_state->view.Get();
    // Also false when a parent of the view is inactive.
    return view && view->activeInHierarchy();
}

Button* AdBannerView::closeButton() const { return m_state->close.Get(); }

// ---- interstitial ----

AdInterstitial::AdInterstitial(std::string a_strUnitId)
    : m_strUnitId(std::move(a_strUnitId)), m_state(std::make_shared<State>()) {}

AdInterstitial::~AdInterstitial() { DestroyView(m_state->view); }

void AdInterstitial::LoadAd() {
    const bool ok = AdService::NextLoadSucceeds(m_strUnitId);
    // A failed interstitial reports nothing: the application only listens for loaded and closed.
    if (!ok) Log::Warning("Ad service: the interstitial did not load");
    PostWhileAlive(m_state, [this, ok] {
        // A failure leaves the loaded flag alone, so an ad loaded earlier can still be shown.
        if (!ok) return;
        m_state->loaded = true;
        auto loaded = OnAdLoaded;
        if (loaded) loaded();
    });
}

void AdInterstitial::Show() {
    if (!m_state->loaded || m_state->view.Get()) return;
    Object* overlay = AdService::Overlay();
    if (!overlay) return;
    // Used up only once there is an overlay to draw on; without an engine the ad stays loaded.
    m_state->loaded = false;
    Object* view = Box("AdInterstitial", overlay, {0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {0, 0});
    // The whole screen is the button, so a tap anywhere closes the ad.
    auto* button = view->AddComponent<Button>();
    button->SetTargetGraphic(Fill(view, Color{0.1f, 0.1f, 0.12f, 0.95f}));
    Label(view, "Ad", 96, Color::White());
    button->onClick().AddListener([this] { Close(); });
    view->AddComponent<InterstitialBackKey>()->Take([this] { Close(); });
    m_state->view.Reset(view);
    m_state->close.Reset(button);
}

bool AdInterstitial::IsShown() const { return m_state->view.Get() != nullptr; }

Button* AdInterstitial::closeButton() const { return m_state->close.Get(); }

void AdInterstitial::Close() {
    // A tap and the back key both lead here; whichever comes second finds no view, so one showing
    // reports closed once.
    if (!m_state->view.Get()) return;
    DestroyView(m_state->view);
    m_state->close.Reset(nullptr);
    PostWhileAlive(m_state, [this] {
        auto closed = OnAdClosed;
        if (closed) closed();
    });
}

}  // namespace vesko::phone
