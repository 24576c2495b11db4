/*
 * Lets the user choose a unit for each of three rows. OnInit splits each row's comma-separated
 * text into labels, and the option data stores only a position in that list. A button opens the
 * picker through OpenPicker, whose OK leads to Select, which updates the text on the row and saves
 * the option. RowOf, OptionOf and LabelOf map a Unit to its labels, its stored position and its
 * text on screen.
 */
#include "features/account/ViewSettingUnit.h"

#include <memory>

#include "app/core/model/AppData.h"
#include "framework/core/dispatch/HProcManager.h"
#include "framework/core/text/Language.h"
#include "framework/core/text/Locale.h"
#include "framework/ui/navigation/Navigation.h"
#include "framework/ui/widgets/HDicMark.h"
#include "platform/engine/Object.h"
#include "platform/engine/Registry.h"
#include "platform/engine/ui/Button.h"
#include "platform/engine/ui/Text.h"

namespace vesko {

namespace {

// Cuts at each comma and keeps empty parts. "kg,lb" has size 5: the comma at 2 gives "kg", the
// next cut starts at 3 and gives "lb", and start becomes 6, which ends the loop. An empty text
// gives one empty label, and a trailing comma adds one, because start may equal the size.
std::vector<std::string> SplitList(const std::string& a_strList) {
    std::vector<std::string> labels;
    size_t start = 0;
    while (start <= a_strList.size()) {
        size_t end = a_strList.find(',', start);
        if (end == std::string::npos) end = a_strList.size();
        labels.push_back(a_strList.substr(start, end - start));
        start = end + 1;
    }
    return labels;
}

}  // namespace

void ViewSettingUnit::OnInit() {
    if (m_bInit) return;
    m_bInit = true;
    TakeBag();
    InitDicObject();
    Wire("BtnBack", &ViewSettingUnit::OnBtnBack);
    Wire("BtnUnitTemp", &ViewSettingUnit::OnBtnUnitTemp);
    Wire("BtnUnitWeight", &ViewSettingUnit::OnBtnUnitWeight);
    Wire("BtnUnitDose", &ViewSettingUnit::OnBtnUnitDose);
    engine::Ref<ViewSettingUnit> self(this);
    HProcManager::RunNextFrameOnMainThread(
        [self] {
            if (ViewSettingUnit* s = self.Get()) {
                s->ScrollAutoEnable();
                s->ScrollLayoutOptimize();
            }
        },
        1);
    for (Unit unit : {Unit::Temp, Unit::Weight, Unit::Dose}) {
        Row& row = RowOf(unit);
        // The labels have to be filled before ShowLabel, which shows blank for a position the list
        // does not have. Their order matters, since the stored option is a position in it.
        row.labels = SplitList(Language::GetString(row.listKey));
        ShowLabel(unit, OptionOf(unit));
    }
    if (HDicMark* mark = DicMarks["UnitDose"]) mark->object().SetActive(Locale::current() != "kr");
}

ViewSettingUnit::Row& ViewSettingUnit::RowOf(Unit a_unit) {
    switch (a_unit) {
        case Unit::Temp:
            return m_temp;
        case Unit::Weight:
            return m_weight;
        case Unit::Dose:
        default:
            return m_dose;
    }
}

int ViewSettingUnit::OptionOf(Unit a_unit) {
    OptionData& option = AppData::current().option;
    switch (a_unit) {
        case Unit::Temp:
            return option.UnitTemp();
        case Unit::Weight:
            return option.UnitWeight();
        case Unit::Dose:
        default:
            return option.UnitDose();
    }
}

// The dose text is a mark of its own; the other two are the text inside their button. Null when
// the layout lacks the mark or button.
engine::Text* ViewSettingUnit::LabelOf(Unit a_unit) {
    if (a_unit == Unit::Dose) {
        HDicMark* mark = DicMarks["TextUnitDose"];
        return mark ? mark->text() : nullptr;
    }
    engine::Button* button = Buttons[a_unit == Unit::Temp ? "BtnUnitTemp" : "BtnUnitWeight"];
    return button ? button->object().GetComponentInChildren<engine::Text>(true) : nullptr;
}

void ViewSettingUnit::ShowLabel(Unit a_unit, int a_nIndex) {
    const Row& row = RowOf(a_unit);
    engine::Text* text = LabelOf(a_unit);
    if (!text) return;
    text->SetText(a_nIndex >= 0 && a_nIndex < static_cast<int>(row.labels.size())
                      ? row.labels[static_cast<size_t>(a_nIndex)]
                      : "");
}

std::string ViewSettingUnit::LabelText(Unit a_unit) {
    engine::Text* text = LabelOf(a_unit);
    return text ? text->text() : "";
}

void ViewSettingUnit::OpenPicker(Unit a_unit) {
    Navigation* nav = Navigation::current();
    if (!nav) return;
    Row& row = RowOf(a_unit);
    // Items are made once per row, at its first opening, with the label's position as Index.
    if (row.items.empty()) {
        const int current = OptionOf(a_unit);
        for (size_t i = 0; i < row.labels.size(); ++i)
            row.items.push_back(std::make_shared<PopupPicker::PopupPickerItem>(
                static_cast<int>(i), row.labels[i], static_cast<int>(i) == current));
    }
    engine::Ref<ViewSettingUnit> self(this);
    nav->PushPopupPicker(
        [self, a_unit](PopupPicker::ResultCode a_code, const PopupPicker::ItemList& a_checked,
                       const HParams&) {
            if (a_code != PopupPicker::ResultCode::OK || a_checked.empty()) return;
            if (ViewSettingUnit* s = self.Get()) s->Select(a_unit, a_checked[0]->Index);
        },
        row.items, 1, Language::GetString("txt_select"), false, 1);
}

void ViewSettingUnit::Select(Unit a_unit, int a_nIndex) {
    const Row& row = RowOf(a_unit);
    // With two labels only 0 and 1 pass. Checking before the label and the option are touched
    // keeps a position without a label out of the saved options.
    if (a_nIndex < 0 || a_nIndex >= static_cast<int>(row.labels.size())) return;
    ShowLabel(a_unit, a_nIndex);
    OptionData& option = AppData::current().option;
    switch (a_unit) {
        case Unit::Temp:
            option.SetUnitTemp(a_nIndex);
            break;
        case Unit::Weight:
            option.SetUnitWeight(a_nIndex);
            break;
        case Unit::Dose:
            option.SetUnitDose(a_nIndex);
            break;
    }
    // One save serves all three rows, since the switch above only sets the value.
    option.SaveData();
}

VESKO_COMPONENT(ViewSettingUnit, .Base<HDicObject>()
                                     .Field("ViewComponent", &ViewSettingUnit::ViewComponent)
                                     .Method("OnInit", &ViewSettingUnit::OnInit)
                                     .Method("OnBtnBack", &ViewSettingUnit::OnBtnBack)
                                     .Method("OnBtnEscape", &ViewSettingUnit::OnBtnEscape));

}  // namespace vesko
