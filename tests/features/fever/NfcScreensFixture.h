#pragma once

#include <string>

#include "app/core/settings/DataManager.h"
#include "framework/core/text/Language.h"
#include "framework/ui/navigation/Navigation.h"
#include "framework/ui/screens/HView.h"
#include "platform/engine/Object.h"
#include "platform/engine/ui/Button.h"
#include "platform/engine/ui/Text.h"
#include "platform/phone/DeviceInfo.h"
#include "tests/features/fever/RecordingFixture.h"
#include "tests/support/framework/StorageFixtures.h"
#include "tests/support/framework/WidgetScene.h"

namespace vesko::test {

// The recording fixture with texts that name their key (the unit names are the real ones), a sprite loader
// that answers every picture path and records it, and the device model of the test.
class NfcScreensFixture : public RecordingFixture {
protected:
    NfcScreensFixture() : m_nfcTexts(FixtureFolder("nfc_texts")) { Language::ResetForTests(); }
    ~NfcScreensFixture() override {
        phone::DeviceInfo::ResetOverrides();
        Language::ResetForTests();
    }

    static void SetUnit(int a_nUnit) { model().option.SetUnitTemp(a_nUnit); }
    static std::string TextIn(engine::Object& a_root, const std::string& a_strPath) {
        engine::Object* o = a_root.Find(a_strPath);
        engine::Text* t = o ? o->GetComponent<engine::Text>() : nullptr;
        return t ? t->text() : "<none>";
    }
    static std::string Member(const HKeyValueDataNode::Ptr& a_row, const char* a_szKey) {
        return a_row ? DiagnosisQuery::Member(*a_row, a_szKey) : "none";
    }
    static bool ActiveIn(engine::Object& a_root, const std::string& a_strPath) {
        engine::Object* o = a_root.Find(a_strPath);
        return o && o->activeInHierarchy();
    }
    // A tap on the named button, through its click event.
    static bool Press(engine::Object& a_root, const std::string& a_strPath) {
        engine::Object* o = a_root.Find(a_strPath);
        engine::Button* button = o ? o->GetComponent<engine::Button>() : nullptr;
        if (!button) return false;
        button->onClick().Invoke();
        return true;
    }
    static std::string TopViewName() {
        HView* top = Navigation::current()->GetCurView();
        return top ? top->object().name() : "";
    }

    ScopedFixtureTexts m_nfcTexts;
    ui::FakeSprites m_sprites;
};

}  // namespace vesko::test
