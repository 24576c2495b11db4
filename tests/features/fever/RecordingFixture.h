#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/core/diary/DiagnosisQuery.h"
#include "app/core/settings/DataManager.h"
#include "app/device/native/NativeManager.h"
#include "features/fever/FeverManager.h"
#include "framework/core/data/HString.h"
#include "framework/ui/navigation/Navigation.h"
#include "framework/ui/screens/HPopup.h"
#include "framework/ui/screens/TemplateInstance.h"
#include "platform/engine/Object.h"
#include "platform/engine/Platform.h"
#include "tests/features/fever/DiagnosisFixture.h"
#include "tests/support/ScriptedNativeSide.h"
#include "tests/support/framework/StorageFixtures.h"

namespace vesko::test {

// The assessment fixture with the packaged view stack, the reminders through the real bridge to a recording
// Android side, texts that name their key, and a fresh recorder. Child 7 ("a") is selected. The result
// screen's tutorial is skipped (its own test turns it on): the packaged popup would cover what a test reads.
class RecordingFixture : public DiagnosisFixture {
protected:
    RecordingFixture() {
        engine::Platform::SetOperatingSystemOverride("Android OS 14 / API-34");
        DataManager::CheckOS();
        NativeManager::ResetForTests();
        FeverManager::ResetForTests();
        m_side = ScriptedNativeSide::Install(world.engine.te().engine());
        NativeManager::Init();
        model().option.SetAlarmCount(0);
        DataManager::SetInt("TUTORIAL_05_SKIP", 1);
        if (!Navigation::current()) InstantiateTemplate<Navigation>({"Navigation"}, nullptr);
        world.engine.StepPasses(2);
        m_side->ClearCalls();
    }
    ~RecordingFixture() override {
        // A run the test did not wait for (a screen's save without a callback) ends before the instance goes.
        EXPECT_TRUE(world.StepUntil([] { return FeverManager::RunsInFlight() == 0; }));
        world.engine.DrainWorkers();
        if (Navigation* nav = Navigation::current()) engine::Object::Destroy(&nav->object());
        world.engine.StepFrame();
        FeverManager::ResetForTests();
        NativeManager::ResetForTests();
        engine::Platform::SetOperatingSystemOverride(std::nullopt);
        DataManager::CheckOS();
    }

    static FeverManager& recorder() { return FeverManager::current(); }

    struct Run {
        bool called = false;
        int calls = 0;
        bool ok = false;
        HKeyValueDataNode::Ptr result;
    };
    struct Entry {
        float value = 37.0f;
        int pos = 0;
        std::optional<DateTime> feverTime;  // now when not given
        std::optional<DateTime> checkTime;  // now when not given
        bool convulsion = false;
        HKeyValueDataNode::Ptr modify;
        std::string groupID;
        bool showGuide = false;
        bool sendAlarm = true;
    };
    // Enters the reading and steps until the run has answered.
    std::shared_ptr<Run> Input(const Entry& a_entry) {
        auto run = StartInput(a_entry);
        EXPECT_TRUE(world.StepUntil([run] { return run->called; })) << "the run never answered";
        world.engine.StepPasses(2);
        return run;
    }
    std::shared_ptr<Run> StartInput(const Entry& a_entry) {
        auto run = std::make_shared<Run>();
        recorder().InputTemp(
            a_entry.value, a_entry.pos, a_entry.feverTime.value_or(m_now), a_entry.checkTime.value_or(m_now),
            "typed", a_entry.convulsion, a_entry.modify,
            [run](bool a_bOk, HKeyValueDataNode::Ptr a_result) {
                run->called = true;
                ++run->calls;
                run->ok = a_bOk;
                run->result = std::move(a_result);
            },
            a_entry.groupID, "", a_entry.showGuide, a_entry.sendAlarm);
        return run;
    }

    // The reminder requests that reached the Android side as "set <id> <date> <message>" and
    // "cancel <id>", once every request so far has finished.
    std::vector<std::string> Sent() {
        EXPECT_TRUE(Await(NativeManager::WaitAlarmQueueAsync()));
        std::vector<std::string> out;
        for (const auto& call : m_side->calls()) {
            HKeyValueData arg = HKeyValueData::FromJsonString(call.arg.value_or("{}"));
            if (call.func == "SetAlarm")
                out.push_back("set " + arg["alarm_id"].Value() + " " + arg["date"].Value() + " " +
                              arg["message"].Value());
            else if (call.func == "CancelAlarm")
                out.push_back("cancel " + arg["alarm_id"].Value());
        }
        m_side->ClearCalls();
        return out;
    }
    // Only the requests about one reminder id.
    std::vector<std::string> SentFor(int a_nID) {
        std::vector<std::string> out;
        const std::string id = " " + std::to_string(a_nID);
        for (const std::string& line : Sent()) {
            const size_t space = line.find(' ');
            const std::string rest = line.substr(space);
            if (rest == id || rest.rfind(id + " ", 0) == 0) out.push_back(line);
        }
        return out;
    }

    static HKeyValueData Rows(int a_nType) {
        return diary().GetMDDataItems(a_nType, 7, {}, "order by date desc");
    }
    static std::string ChildField(const char* a_szKey) {
        const HKeyValueDataNode::Ptr child = model().DataCache.GetBabyData(7);
        return child ? DiagnosisQuery::Member(*child, a_szKey) : "none";
    }
    static HPopup* TopPopup() {
        Navigation* nav = Navigation::current();
        return nav ? nav->GetCurPopup() : nullptr;
    }
    static std::string TopPopupMessage() {
        HPopup* popup = TopPopup();
        return popup ? popup->Params.GetString("Message").value_or("") : "";
    }
    static std::string At(const DateTime& a_dt) { return HString::ToDateTimeToA(a_dt); }
    std::string Ago(double a_dMinutes) const { return At(m_now.AddMinutes(-a_dMinutes)); }

    std::shared_ptr<ScriptedNativeSide> m_side;
    ScopedFixtureTexts m_texts{FixtureFolder("recording_texts")};
};

}  // namespace vesko::test
