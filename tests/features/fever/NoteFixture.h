#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "app/core/diary/DiagnosisQuery.h"
#include "app/device/push/FirebaseManager.h"
#include "framework/core/data/HString.h"
#include "framework/core/dispatch/HRunnable.h"
#include "framework/core/text/Arrays.h"
#include "framework/ui/navigation/Navigation.h"
#include "framework/ui/pickers/PopupPicker.h"
#include "framework/ui/popups/PopupAlert.h"
#include "framework/ui/screens/HPopup.h"
#include "framework/ui/screens/TemplateInstance.h"
#include "framework/ui/widgets/HDicMark.h"
#include "platform/engine/Object.h"
#include "platform/engine/ui/Button.h"
#include "platform/engine/ui/InputField.h"
#include "platform/engine/ui/Text.h"
#include "platform/phone/push/PushService.h"
#include "tests/features/fever/DiagnosisFixture.h"
#include "tests/support/FakeUiHooks.h"
#include "tests/support/framework/StorageFixtures.h"

namespace vesko::test {

// The diary model of child 7 on the virtual clock with the packaged view stack, the note texts and lists of
// tests/fixtures/note_texts (texts that name their key; the symptom list holds IDs 3, 7, 2, 5 in this order)
// and the recording UI hooks, whose date and time dialogs wait for the test's answer.
class NoteFixture : public DiagnosisFixture {
protected:
    using Callback = HRunnable::FuncT<HParams>;

    NoteFixture() {
        Arrays::ResetForTests();
        if (!Navigation::current()) InstantiateTemplate<Navigation>({"Navigation"}, nullptr);
        world.engine.StepPasses(2);
    }
    ~NoteFixture() override {
        world.engine.DrainWorkers();
        if (m_analytics) {
            engine::Object::Destroy(&m_analytics->object());
            world.engine.StepFrame();
            FirebaseManager::ResetForTests();
        }
        if (Navigation* nav = Navigation::current()) engine::Object::Destroy(&nav->object());
        world.engine.StepFrame();
        Arrays::ResetForTests();
    }

    // What the popup's callback got, in order.
    struct Answers {
        std::vector<HParams> got;
        Callback cb() {
            return [this](HParams a_result) { got.push_back(std::move(a_result)); };
        }
    };

    // Opens the popup by name with the note (none: a new one) and the callback, and runs its set-up.
    template <class Script>
    Script* Open(const char* a_szName, HKeyValueDataNode::Ptr a_item = nullptr) {
        HParams params = HParams::Create().Set("Callback", m_answers.cb());
        if (a_item) params.Set("DataItem", a_item);
        HPopup* popup = Navigation::current()->PushPopup(a_szName, params);
        world.engine.StepPasses(2);
        return popup ? popup->object().GetComponent<Script>() : nullptr;
    }

    // One note of child 7 dated an hour ago, read back as the diary gives it.
    HKeyValueDataNode::Ptr Note(const std::string& a_strFields) {
        AddRecord(4, HString::ToDateTimeToA(m_now.AddHours(-1)), a_strFields);
        return Notes()[0];
    }
    static HKeyValueData Notes() { return diary().GetMDDataItems(4, 7, {}, "order by date desc"); }
    static std::string Field(const HKeyValueDataNode::Ptr& a_row, const char* a_szKey) {
        return a_row ? DiagnosisQuery::Member(*a_row, a_szKey) : "none";
    }

    // The widgets of the popup by name.
    template <class Script>
    static std::string TextOf(Script& a_popup, const char* a_szName) {
        engine::Text* t = a_popup.Texts[a_szName];
        return t ? t->text() : "none";
    }
    template <class Script>
    static bool Shown(Script& a_popup, const char* a_szName) {
        engine::Object* o = Object(a_popup, a_szName);
        return o && o->activeInHierarchy();
    }
    template <class Script>
    static engine::Object* Object(Script& a_popup, const char* a_szName) {
        if (engine::Text* t = a_popup.Texts[a_szName]) return &t->object();
        if (engine::Button* b = a_popup.Buttons[a_szName]) return &b->object();
        if (engine::InputField* f = a_popup.InputFields[a_szName]) return &f->object();
        if (HDicMark* m = a_popup.DicMarks[a_szName]) return &m->object();
        return nullptr;
    }
    template <class Script>
    void Press(Script& a_popup, const char* a_szButton) {
        engine::Button* b = a_popup.Buttons[a_szButton];
        ASSERT_NE(b, nullptr) << a_szButton;
        b->onClick().Invoke();
        world.engine.StepPasses(2);
    }
    template <class Script>
    static void Type(Script& a_popup, const std::string& a_strText) {
        if (engine::InputField* f = a_popup.InputFields["InputFieldMemo"]) f->SetText(a_strText);
    }
    template <class Script>
    static std::string Memo(Script& a_popup) {
        engine::InputField* f = a_popup.InputFields["InputFieldMemo"];
        return f ? f->text() : "none";
    }
    // Lets the save or delete on the workers finish.
    void Settle() {
        world.engine.DrainWorkers();
        world.engine.StepPasses(3);
    }

    static HPopup* TopPopup() {
        Navigation* nav = Navigation::current();
        return nav ? nav->GetCurPopup() : nullptr;
    }
    static std::string TopName() {
        HPopup* popup = TopPopup();
        return popup ? popup->object().name() : "";
    }
    static std::string TopMessage() {
        HPopup* popup = TopPopup();
        return popup ? popup->Params.GetString("Message").value_or("") : "";
    }
    // Presses the top alert's first button.
    void ConfirmTopAlert() {
        HPopup* popup = TopPopup();
        ASSERT_NE(popup, nullptr);
        PopupAlert* alert = popup->object().GetComponent<PopupAlert>();
        ASSERT_NE(alert, nullptr);
        alert->OnBtnOK();
        world.engine.StepPasses(2);
    }
    void CloseTopPopup() {
        Navigation::current()->PopPopup();
        world.engine.StepPasses(2);
    }
    // Answers the top list picker with the items whose labels are given.
    void PickLabels(const std::vector<std::string>& a_labels) {
        HPopup* popup = TopPopup();
        ASSERT_NE(popup, nullptr);
        PopupPicker* picker = popup->object().GetComponent<PopupPicker>();
        ASSERT_NE(picker, nullptr);
        // As the row taps leave them: the checks and the selection in list order.
        picker->m_selItems.clear();
        for (const auto& item : picker->m_listItems) {
            item->Check = false;
            for (const std::string& label : a_labels)
                if (item->Label == label) item->Check = true;
            if (item->Check) picker->m_selItems.push_back(item);
        }
        picker->OnBtnDone();
        world.engine.StepPasses(2);
    }
    std::vector<std::string> PickerLabels() {
        std::vector<std::string> out;
        HPopup* popup = TopPopup();
        PopupPicker* picker = popup ? popup->object().GetComponent<PopupPicker>() : nullptr;
        if (picker)
            for (const auto& item : picker->m_listItems) out.push_back(item->Label);
        return out;
    }
    // Answers the oldest native date or time dialog.
    void AnswerPicker(DateTime a_picked) {
        ASSERT_TRUE(m_hooks.fake().AnswerPicker(true, a_picked)) << "no dialog open";
        world.engine.StepPasses(2);
    }

    // Makes every write of a note refused by the diary, until the guard goes.
    struct RefusedWrites {
        RefusedWrites() {
            EXPECT_TRUE(diary().dbItem()->ExecuteNonQuery(
                "CREATE TRIGGER refuse_insert BEFORE INSERT ON md_data WHEN NEW.type=4 BEGIN SELECT "
                "RAISE(ABORT, 'refused'); END"));
            EXPECT_TRUE(diary().dbItem()->ExecuteNonQuery(
                "CREATE TRIGGER refuse_update BEFORE UPDATE ON md_data WHEN NEW.type=4 BEGIN SELECT "
                "RAISE(ABORT, 'refused'); END"));
        }
        ~RefusedWrites() {
            EXPECT_TRUE(diary().dbItem()->ExecuteNonQuery("DROP TRIGGER refuse_insert"));
            EXPECT_TRUE(diary().dbItem()->ExecuteNonQuery("DROP TRIGGER refuse_update"));
        }
    };

    // Analytics events from here on reach the push service, whose record Events() reads.
    void StartAnalytics() {
        FirebaseManager::ResetForTests();
        m_analytics = engine::Object::Create("FirebaseManager")->AddComponent<FirebaseManager>();
        world.engine.StepPasses(3);
        m_nEventsBefore = phone::PushService::Of(world.engine.te().engine()).events().size();
    }
    std::vector<std::string> Events() {
        const auto& all = phone::PushService::Of(world.engine.te().engine()).events();
        return {all.begin() + static_cast<std::ptrdiff_t>(m_nEventsBefore), all.end()};
    }

    FirebaseManager* m_analytics = nullptr;
    size_t m_nEventsBefore = 0;
    ScopedUiHooks m_hooks;
    ScopedFixtureTexts m_texts{FixtureFolder("note_texts")};
    Answers m_answers;
};

}  // namespace vesko::test
