/*
 * Opens a hospital or mask detail on a hand-made row and lets a test read, tap and follow its
 * parts by object name. A test builds the row from key and value pairs, pushes the screen with it,
 * then works through the part helpers, which cope with a missing screen or part. What leaves the
 * screen is caught at two places: addresses go to the recording opener's file, and the
 * report-share screen is replaced by a stub that keeps its parameters.
 */
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

#include "features/maps/detail/HospitalDetail.h"
#include "features/maps/hospital/ViewHospitalInfo.h"
#include "features/maps/mask/ViewMaskInfo.h"
#include "platform/engine/SystemOpener.h"
#include "platform/engine/ui/Text.h"
#include "tests/features/maps/RecordingOpener.h"
#include "tests/features/maps/hospital/HospitalFindFixture.h"
#include "tests/support/StubScreens.h"

namespace vesko::test {

using Members = std::vector<std::pair<const char*, std::string>>;

// The finder's world with the details' templates, a recording system opener and a stand-in of the
// report-share screen.
class HospitalDetailFixture : public HospitalFindFixture {
protected:
    // The base fixture is complete by now, so its world can name the data folder and its
    // navigation can take the stub.
    HospitalDetailFixture() : opener(world.engine.te().dataFolder()) { stubs.Add(*nav, "ViewReportShare"); }

    static HKeyValueDataNode::Ptr RowOf(const Members& a_members) {
        HKeyValueDataNode::Ptr row = HKeyValueDataNode::CreateFromJsonString("{}");
        for (const auto& [key, value] : a_members) row->SetChild(key, value);
        return row;
    }
    // A plain row: name, address, one number and a position.
    static Members BaseRow() {
        return {{"hpid", "H1"},
                {"dutyName", "서울 소아과"},
                {"dutyAddr", "서울시 중구 1"},
                {"dutyTel1", "02-111-2222"},
                {"wgs84Lat", "37.5"},
                {"wgs84Lon", "127.0"}};
    }
    // Works on its own copy, so the base row can be reused. Additions go last, so RowOf sets them
    // after the base pairs.
    static Members With(Members a_members,
                        std::initializer_list<std::pair<const char*, std::string>> a_more) {
        for (const auto& more : a_more) a_members.push_back(more);
        return a_members;
    }

    // Pushes the detail screen on the row (none: without DataItem) and lets it set up.
    HospitalDetail* OpenDetail(const char* a_szView, const HKeyValueDataNode::Ptr& a_row) {
        HParams params;
        if (a_row) params.SetObject("DataItem", a_row);
        nav->PushView(a_szView, std::move(params));
        ui.StepFrames(3);
        return Detail(a_szView);
    }
    // Any name but ViewMaskInfo is taken as the hospital detail.
    static HospitalDetail* Detail(const char* a_szView) {
        if (std::string(a_szView) == "ViewMaskInfo") return ViewMaskInfo::current();
        return ViewHospitalInfo::current();
    }
    static engine::Object* Part(HospitalDetail* a_detail, const char* a_szName) {
        return a_detail ? FindDeep(&a_detail->object(), a_szName) : nullptr;
    }
    // Looks at the part's own switch and not at its parents'. A part that is not found also counts
    // as not shown.
    static bool PartShown(HospitalDetail* a_detail, const char* a_szName) {
        engine::Object* obj = Part(a_detail, a_szName);
        return obj && obj->activeSelf();
    }
    // The marker text tells a missing part or text component from a text that is empty.
    static std::string PartText(HospitalDetail* a_detail, const char* a_szName) {
        engine::Object* obj = Part(a_detail, a_szName);
        engine::Text* text = obj ? obj->GetComponent<engine::Text>() : nullptr;
        return text ? text->text() : "<none>";
    }
    bool TapPart(HospitalDetail* a_detail, const char* a_szName) {
        engine::Object* obj = Part(a_detail, a_szName);
        if (!obj) return false;
        const bool tapped = ui.Tap(*obj);
        ui.StepFrames(2);
        return tapped;
    }

    std::filesystem::path OpenedFile() { return opener.file(); }
    // The addresses the opener was handed, once at least a_nAtLeast have arrived (the opener runs apart).
    std::vector<std::string> Opened(size_t a_nAtLeast) {
        // Refilled on each poll. If the wait runs out, the caller gets the addresses that did
        // arrive, so the count still needs checking.
        std::vector<std::string> lines;
        world.StepUntil([&] {
            lines = opener.Lines();
            return lines.size() >= a_nAtLeast;
        });
        return lines;
    }

    // Destroyed before the base's world, which puts the real opener back while the engine still
    // stands.
    RecordingOpener opener;
    StubScreens stubs;
};

}  // namespace vesko::test
