#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "framework/ui/navigation/Navigation.h"
#include "framework/ui/screens/HPopup.h"
#include "framework/ui/screens/HView.h"
#include "framework/ui/screens/TemplateInstance.h"
#include "tests/framework/ui/screens/ViewScene.h"

namespace vesko::test::ui {

// A navigation that writes every announcement it makes into a log, the listener's and the hooks', so that a
// test sees their order: "L:<name>" for the listener, "V:<name>" for OnViewChanged, "P:<name>" for
// OnPopupVisible and "I:<name>" for OnPopupInvisible.
class RecordingNavigation : public vesko::Navigation {
public:
    std::vector<std::string> log;

    void Awake() override {
        Navigation::Awake();
        OnViewChangedListener.AddListener(
            [this](vesko::HView* a_view) { log.push_back("L:" + NameOf(a_view)); });
    }
    void OnViewChanged(vesko::HView* a_view) override {
        log.push_back("V:" + NameOf(a_view));
        Navigation::OnViewChanged(a_view);
    }
    void OnPopupVisible(vesko::HView* a_view) override {
        log.push_back("P:" + NameOf(a_view));
        Navigation::OnPopupVisible(a_view);
    }
    void OnPopupInvisible(vesko::HView* a_view) override {
        log.push_back("I:" + NameOf(a_view));
        Navigation::OnPopupInvisible(a_view);
    }
    std::vector<std::string> TakeLog() { return std::exchange(log, {}); }

private:
    static std::string NameOf(const vesko::HView* a_view) {
        return a_view ? a_view->object().name() : "none";
    }
};

// A running dispatcher with recording UI hooks and a recording navigation that makes its overlays from the
// packaged templates. Screens and popups are built in code (ViewScene) and pushed as instances.
struct NavWorld : ScreenWorld {
    explicit NavWorld(int a_fps = 50) : ScreenWorld(a_fps) {
        Object* root = Object::Create("Navigation");
        nav = root->AddComponent<RecordingNavigation>();
        nav->_PopupBG.path = "Popup/PopupBG";
        nav->Toast.path = "Popup/UIToast";
        nav->_PopupLoading.path = "Popup/PopupLoading";
        StepFrame();
    }

    vesko::HView* View(const std::string& a_strName) { return Make(false, a_strName)->view; }
    vesko::HPopup* Popup(const std::string& a_strName) { return Make(true, a_strName)->popup; }
    // Until the lock after the last change has ended (the dispatcher's third pass).
    void Settle() { StepPasses(3); }
    Engine& engine() { return de.te().engine(); }

    RecordingNavigation* nav = nullptr;

private:
    ViewScene* Make(bool a_bPopup, const std::string& a_strName) {
        scenes.push_back(std::make_unique<ViewScene>(a_bPopup, a_strName));
        return scenes.back().get();
    }
    std::vector<std::unique_ptr<ViewScene>> scenes;
};

using Entries = std::vector<std::string>;

}  // namespace vesko::test::ui
