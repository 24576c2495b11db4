#pragma once

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "app/device/nfc/NFCAmo.h"
#include "app/device/nfc/NFCManager.h"
#include "framework/core/text/Language.h"
#include "framework/ui/animation/HAnimation.h"
#include "framework/ui/navigation/Navigation.h"
#include "framework/ui/navigation/UIToast.h"
#include "platform/engine/Object.h"
#include "platform/engine/ui/Text.h"
#include "platform/phone/nfc/NfcReader.h"
#include "tests/support/NdefBytes.h"
#include "tests/support/framework/FolderWorld.h"

namespace vesko::test {

inline std::string PackagedTemplate(const std::string& a_strPath) {
    std::ifstream in(TestEngine::SourceFolder() / "resources" / "templates" / (a_strPath + ".json"));
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// Texts that name their key, in every table.
inline std::string NfcTexts() {
    return R"(<?xml version="1.0" encoding="utf-8"?><resources>
<string name="error_nfc_01">toast 01</string><string name="error_nfc_02">toast 02</string>
<string name="error_nfc_03">toast 03</string></resources>)";
}

// A navigation with the packaged toast and dimmed background, the extra popup templates the test gives (by
// path), the texts above, and the NFC reader of the engine; the decoder's working values start anew.
struct NfcWorld : ui::FolderWorld {
    explicit NfcWorld(std::map<std::string, std::string> a_popups = {}) : FolderWorld(Templates(a_popups)) {
        for (const char* table : {"ko_kr", "ko_us", "en_kr", "en_us"})
            resources.Write(std::string("String/") + table + "_strings.xml", NfcTexts());
        Language::ResetForTests();
        NFCAmo::ResetWorkingValues();
        nav = engine::Object::Create("Navigation")->AddComponent<Navigation>();
        nav->_PopupBG.path = "Popup/PopupBG";
        nav->Toast.path = "Popup/UIToast";
        for (const auto& [path, json] : a_popups) nav->ChildPopups.push_back({{path}});
        StepPasses(2);
    }
    ~NfcWorld() {
        Language::ResetForTests();
        NFCManager::DEBUG_MODE = false;
    }

    phone::NfcReader& reader() { return phone::NfcReader::Of(engine()); }
    // The toast on screen once the dispatcher has shown it, "none" when no toast was ever made.
    std::string Toast() {
        StepPasses(2);
        UIToast* toast = UIToast::current();
        return toast && toast->TextMessage && toast->AniLayout && toast->AniLayout->object().activeSelf()
                   ? toast->TextMessage->text()
                   : "none";
    }
    size_t QueuedToasts() { return UIToast::current() ? UIToast::current()->QueuedCount() : 0; }

    Navigation* nav = nullptr;

private:
    static std::map<std::string, std::string> Templates(std::map<std::string, std::string> a_popups) {
        a_popups["Popup/UIToast"] = PackagedTemplate("Popup/UIToast");
        a_popups["Popup/PopupBG"] = PackagedTemplate("Popup/PopupBG");
        return a_popups;
    }
};

}  // namespace vesko::test
