#pragma once

#include <string>
#include <vector>

#include "features/account/AccountScreen.h"
#include "framework/ui/pickers/PopupPicker.h"

namespace vesko {

namespace engine {
class Text;
}

// The units temperatures, body weights and liquid doses are shown and typed in. A choice only changes the
// option: stored values keep their own unit (temperatures) or stay in kilograms and millilitres, and every
// screen converts when it shows them. The dose row is offered outside Korea only. No bag.
class ViewSettingUnit : public PublishedScript<ViewSettingUnit, AccountScreen> {
public:
    enum class Unit { Temp, Weight, Dose };

    ViewSettingUnit() = default;
    ViewSettingUnit(const ViewSettingUnit& a_other) : PublishedScript(a_other) {}

    void OnInit() override;

    void OnBtnUnitTemp() { OpenPicker(Unit::Temp); }
    void OnBtnUnitWeight() { OpenPicker(Unit::Weight); }
    void OnBtnUnitDose() { OpenPicker(Unit::Dose); }
    // The picker's OK: label, option and SaveData.
    void Select(Unit a_unit, int a_nIndex);

    // The unit's label as the screen shows it.
    std::string LabelText(Unit a_unit);

private:
    struct Row {
        const char* listKey;
        std::vector<std::string> labels;
        PopupPicker::ItemList items;
    };
    Row& RowOf(Unit a_unit);
    static int OptionOf(Unit a_unit);
    engine::Text* LabelOf(Unit a_unit);
    void OpenPicker(Unit a_unit);
    void ShowLabel(Unit a_unit, int a_nIndex);

    Row m_temp{"_list_unit_temp", {}, {}};
    Row m_weight{"_list_unit_weight", {}, {}};
    Row m_dose{"_list_unit_dose", {}, {}};
    bool m_bInit = false;
};

}  // namespace vesko
