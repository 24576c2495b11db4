#include "features/home/ViewMain.h"

#include "app/core/AppData.h"
#include "app/core/AppDataFunc.h"
#include "features/fever/DiagnosisQuery.h"
#include "features/fever/FeverManager.h"
#include "features/fever/MainScreenHook.h"
#include "framework/core/dispatch/HRunnable.h"
#include "framework/ui/navigation/Navigation.h"
#include "platform/engine/Registry.h"
#include "platform/engine/ui/Button.h"
#include "platform/engine/ui/Text.h"

namespace vesko {

void ViewMain::OnInit() {
    TakeBag();
    InitDicObject();
    const engine::Ref<ViewMain> self(this);
    if (engine::Button* add = Buttons["BtnAddChild"])
        add->onClick().AddListener([self] {
            if (ViewMain* v = self.Get()) v->OnBtnAddBaby();
        });
    if (engine::Button* medicine = Buttons["BtnMedicine"])
        medicine->onClick().AddListener([self] {
            if (ViewMain* v = self.Get()) v->OnBtnMedicine();
        });
    MainScreenHook::InstallAddChild([self] {
        if (ViewMain* v = self.Get()) v->OnBtnAddBaby();
    });
    m_bInit = true;
    UpdateView();
}

void ViewMain::Update() {
    // A reading saved elsewhere (an entry screen, the patch) shows when this screen is seen again.
    if (m_bInit && m_nShownSaves != FeverManager::SavedCount()) UpdateView();
}

void ViewMain::OnDestroy() {
    if (current() == this) MainScreenHook::InstallAddChild({});
    PublishedScript::OnDestroy();
}

std::string ViewMain::ChildNameText() {
    const HKeyValueDataNode::Ptr child = AppData::current().DataCache.SelBabyData();
    return child ? DiagnosisQuery::Member(*child, "name") : "";
}

std::string ViewMain::LatestReadingText() {
    AppData& model = AppData::current();
    if (!model.DataCache.SelBabyData()) return "";
    HKeyValueData newest =
        model.DataCache.GetFeverListCache("MAIN_LATEST", "", "order by date desc limit 0, 1", true);
    const HKeyValueDataNode::Ptr row = newest[0];
    if (!row) return "";
    const int unit = model.option.UnitTemp();
    return AppDataFunc::TempConvertor::Create()
               .Set(AppDataFunc::ReadingTemp(*row, unit), unit)
               .GetTempStr(unit, true) +
           " " + DiagnosisQuery::Member(*row, "date").substr(0, 16);
}

void ViewMain::UpdateView() {
    m_nShownSaves = FeverManager::SavedCount();
    if (engine::Text* name = Texts["TextBabyName"]) name->SetText(ChildNameText());
    if (engine::Text* latest = Texts["TextLatestTemp"]) latest->SetText(LatestReadingText());
}

void ViewMain::OnBtnAddBaby() {
    Navigation* nav = Navigation::current();
    if (!nav) return;
    const engine::Ref<ViewMain> self(this);
    HRunnable::FuncT<HParams> refresh = [self](HParams a_params) {
        ViewMain* v = self.Get();
        const bool* updated = a_params.TryGet<bool>("UPDATED");
        if (v && updated && *updated) v->UpdateView();
    };
    nav->PushView("ViewAddBaby", HParams::Create().SetString("Mode", "Add").Set("Callback", refresh));
}

void ViewMain::OnBtnMedicine() {
    if (Navigation* nav = Navigation::current()) nav->PushView("ViewInputMedicine");
}

VESKO_COMPONENT(ViewMain, .Base<HDicObject>()
                              .Field("ViewComponent", &ViewMain::ViewComponent)
                              .Method("OnInit", &ViewMain::OnInit)
                              .Method("OnBtnEscape", &ViewMain::OnBtnEscape)
                              .Method("OnBtnAddBaby", &ViewMain::OnBtnAddBaby)
                              .Method("OnBtnMedicine", &ViewMain::OnBtnMedicine));

}  // namespace vesko
