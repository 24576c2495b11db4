#pragma once

#include <gtest/gtest.h>

#include <any>
#include <string>
#include <utility>
#include <vector>

#include "features/maps/respiratory/ViewRespHospitalFind.h"
#include "features/maps/respiratory/ViewRespHospitalInfo.h"
#include "features/maps/respiratory/ViewRespHospitalMap.h"
#include "platform/phone/push/PushService.h"
#include "tests/features/maps/RecordingOpener.h"
#include "tests/features/maps/hospital/HospitalMapFixture.h"

namespace vesko::test {

// The respiratory-clinic screens over the map world: the packaged navigation and templates, the clinic query
// answered by a RespHospitalFake, PHARMACY_MAP_DISTANCE "3" beside HOSPITAL_MAP_DISTANCE "5", and a recording
// system opener. The finder, detail and map are the real screens.
class RespClinicFixture : public HospitalMapFixture {
protected:
    RespClinicFixture() : opener(world.engine.te().dataFolder()) {
        SetDistance("5");
        AppData::current().appValue.SetChild(ViewRespHospitalMap::kDistanceKey, "3");
        resp.Install(server);
    }

    std::vector<ApiCall> RespCalls() const { return server.Calls(RespHospitalFake::kFunction); }

    // Pushes the finder and lets its first page show.
    ViewRespHospitalFind* OpenFinder() {
        nav->PushView("ViewRespHospitalFind");
        world.engine.StepFrame();
        ViewRespHospitalFind* view = ViewRespHospitalFind::current();
        if (!view) {
            ADD_FAILURE() << "no finder";
            return nullptr;
        }
        Settle(view);
        return view;
    }
    // Pushes the detail on the row (none: without DataItem) and lets it set up.
    ViewRespHospitalInfo* OpenInfo(const HKeyValueDataNode::Ptr& a_row) {
        HParams params;
        if (a_row) params.SetObject("DataItem", a_row);
        nav->PushView("ViewRespHospitalInfo", std::move(params));
        ui.StepFrames(3);
        return ViewRespHospitalInfo::current();
    }
    // Pushes the map with the arguments, popping an open one first as its openers do.
    ViewRespHospitalMap* PushMap(HParams a_params) {
        nav->PopView("ViewRespHospitalMap", true);
        nav->PushView("ViewRespHospitalMap", std::move(a_params));
        world.engine.StepFrame();
        return ViewRespHospitalMap::current();
    }
    // Until the map's first query has come and its markers are drawn.
    void SettleMap(ViewRespHospitalMap* a_view) {
        if (!world.StepUntil([&] { return !a_view->m_ltLatLngList.empty() && Settled(a_view); }))
            ADD_FAILURE() << "the first query never settled";
        ui.StepFrames(2);
    }
    static HKeyValueDataNode::Ptr Clinic(const std::vector<std::pair<const char*, std::string>>& a_members) {
        HKeyValueDataNode::Ptr row = HKeyValueDataNode::CreateFromJsonString("{}");
        for (const auto& [key, value] : a_members) row->SetChild(key, value);
        return row;
    }
    static HKeyValueDataNode::Ptr RowArgument(const HParams& a_bag) {
        const std::any item = a_bag.GetObject("DataItem");
        const auto* row = std::any_cast<HKeyValueDataNode::Ptr>(&item);
        return row ? *row : nullptr;
    }
    static std::string PartText(HDicObject* a_screen, const char* a_szName) {
        engine::Object* obj = a_screen ? FindDeep(&a_screen->object(), a_szName) : nullptr;
        engine::Text* text = obj ? obj->GetComponent<engine::Text>() : nullptr;
        return text ? text->text() : "<none>";
    }
    static bool PartShown(HDicObject* a_screen, const char* a_szName) {
        engine::Object* obj = a_screen ? FindDeep(&a_screen->object(), a_szName) : nullptr;
        return obj && obj->activeSelf();
    }
    bool TapPart(HDicObject* a_screen, const char* a_szName) {
        engine::Object* obj = a_screen ? FindDeep(&a_screen->object(), a_szName) : nullptr;
        if (!obj) return false;
        const bool tapped = ui.Tap(*obj);
        ui.StepFrames(2);
        return tapped;
    }
    // The addresses the opener was handed, once at least a_nAtLeast have arrived.
    std::vector<std::string> Opened(size_t a_nAtLeast) {
        std::vector<std::string> lines;
        world.StepUntil([&] {
            lines = opener.Lines();
            return lines.size() >= a_nAtLeast;
        });
        return lines;
    }
    // The screens on the stack by name, in the order they were made (the stack's order on these roads).
    std::vector<std::string> Stack() const {
        std::vector<std::string> names;
        engine::Object& root = nav->object();
        for (size_t i = 0; i < root.childCount(); ++i) {
            HView* view = root.GetChild(i)->GetComponent<HView>();
            if (!view || dynamic_cast<HPopup*>(view) || !nav->IsSubView(view)) continue;
            std::string name = view->object().name();
            if (const size_t clone = name.find("(Clone)"); clone != std::string::npos) name.erase(clone);
            names.push_back(name);
        }
        return names;
    }

    RespHospitalFake resp;
    RecordingOpener opener;
};

}  // namespace vesko::test
