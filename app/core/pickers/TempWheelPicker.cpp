/*
 * Lets the user pick a temperature on two wheels, or type one, and hands back a single text. Open
 * lines the columns up with the shown text, building them at the first use, and pushes the picker
 * with a callback that runs the static Answer. Answer checks a typed text, or joins the two picked
 * entries and saves their positions, which Build reads as start positions when columns are next
 * made. The unit is fixed at the build, and the degree range and the settings keys follow it.
 */
#include "app/core/pickers/TempWheelPicker.h"

#include <memory>
#include <string>
#include <utility>

#include "app/core/model/AppData.h"
#include "app/core/model/AppDataFunc.h"
#include "app/core/settings/DataManager.h"
#include "framework/core/data/HString.h"
#include "framework/core/text/Language.h"
#include "framework/ui/navigation/Navigation.h"

namespace vesko {

namespace {

// Saved positions count from the first entry, so a new first degree would shift what they mean:
// position 2 is 36 only while the column starts at 34.
constexpr int kFirstWholeC = 34;
constexpr int kLastWholeC = 41;
constexpr int kFirstWholeF = 93;
constexpr int kLastWholeF = 105;

int FirstWhole(int a_nUnit) { return a_nUnit == 0 ? kFirstWholeC : kFirstWholeF; }

// A stored position outside the column (an older build's, or a damaged setting) gives the default.
int StoredPosition(const std::string& a_strKey, int a_nDefault, int a_nCount) {
    const int stored = DataManager::GetInt(a_strKey, a_nDefault);
    // The Celsius column has 8 entries, 34 to 41, so a stored 12 falls back to the default 2,
    // which is 36.
    return stored >= 0 && stored < a_nCount ? stored : a_nDefault;
}

}  // namespace

int TempWheelPicker::Unit() const {
    // m_nUnit holds a real unit only after Build, so empty columns mean that the option has to be
    // asked. Once they are built, a later change of the option does not show here.
    return m_colTempItems.empty() ? AppData::current().option.UnitTemp() : m_nUnit;
}

const PopupScrollPicker::ColumnItems& TempWheelPicker::Columns() {
    if (m_colTempItems.empty()) Build();
    return m_colTempItems;
}

void TempWheelPicker::Build() {
    // Any unit but 0 counts as Fahrenheit, so the settings keys end in "0" or "1" and nothing
    // else.
    m_nUnit = AppData::current().option.UnitTemp() == 0 ? 0 : 1;
    const std::string unit = std::to_string(m_nUnit);
    auto whole = std::make_shared<PopupScrollPicker::ColumnItem>();
    whole->UnitString = std::string(1, '.');
    const int last = m_nUnit == 0 ? kLastWholeC : kLastWholeF;
    for (int n = FirstWhole(m_nUnit); n <= last; ++n) whole->ListItems.push_back(std::to_string(n));
    whole->SelectedIndex = StoredPosition(LEFT_INDEX_KEY + unit, m_nUnit == 0 ? kDefaultLeftC : kDefaultLeftF,
                                          static_cast<int>(whole->ListItems.size()));
    auto tenth = std::make_shared<PopupScrollPicker::ColumnItem>();
    for (int n = 0; n <= 9; ++n) tenth->ListItems.push_back(std::to_string(n));
    tenth->UnitString = AppData::current().option.UnitTempStr();
    tenth->SelectedIndex =
        StoredPosition(RIGHT_INDEX_KEY + unit, kDefaultRight, static_cast<int>(tenth->ListItems.size()));
    // The order matters: FollowText and Answer take entry 0 as the whole degrees and entry 1 as
    // the tenths.
    m_colTempItems = {std::move(whole), std::move(tenth)};
}

void TempWheelPicker::FollowText(const std::string& a_strShown) {
    // Called for its side effect: the lines below need both columns and m_nUnit in place.
    Columns();
    if (a_strShown.empty() || HString::ToAtof(a_strShown) <= 0) return;
    const size_t point = a_strShown.find('.');
    // Without a point, find gives npos and substr keeps the whole text, so "38" goes to 38 and
    // tenth 0.
    const std::string wholeText = a_strShown.substr(0, point);
    // Out-of-range positions are the picker's to clamp: it starts such a column at its first entry.
    m_colTempItems[0]->SelectedIndex = HString::ToAtoi(wholeText) - FirstWhole(m_nUnit);
    m_colTempItems[1]->SelectedIndex =
        point == std::string::npos ? 0 : HString::ToAtoi(a_strShown.substr(point + 1));
}

std::optional<std::string> TempWheelPicker::Answer(const PopupScrollPicker::ColumnItems& a_columns,
                                                   int a_nUnit, PopupScrollPicker::ResultCode a_code,
                                                   const std::string& a_strTyped) {
    // The size check protects the two fixed indexes used below.
    if (a_code != PopupScrollPicker::ResultCode::OK || a_columns.size() != 2) return std::nullopt;
    if (!a_strTyped.empty()) {
        // A typed text that is no plausible reading keeps the shown value; the parent is asked again.
        std::string valid = AppDataFunc::ToValidTemp(a_strTyped);
        if (valid.empty()) {
            if (Navigation* nav = Navigation::current())
                nav->PushPopupAlert(Language::GetString("null_fever"), {}, "", Language::GetString("BTN_OK"));
            return std::nullopt;
        }
        return valid;
    }
    // SelectedItem first: it moves an out-of-range position to the entry it shows.
    const std::string whole = a_columns[0]->SelectedItem();
    const std::string tenth = a_columns[1]->SelectedItem();
    const std::string unit = std::to_string(a_nUnit);
    DataManager::SetInt(LEFT_INDEX_KEY + unit, a_columns[0]->SelectedIndex);
    DataManager::SetInt(RIGHT_INDEX_KEY + unit, a_columns[1]->SelectedIndex);
    // Celsius positions 3 and 5 give 34 + 3 = 37 and "5", so "37.5".
    return whole + "." + tenth;
}

bool TempWheelPicker::Open(const std::string& a_strShown, Picked a_picked) {
    Navigation* nav = Navigation::current();
    if (!nav) return false;
    // Has to come before the callback is made, which copies the columns and the unit that this
    // call may just have built.
    FollowText(a_strShown);
    // The owner may be gone when the answer comes: a_picked guards itself, and nothing here refers to this.
    PopupScrollPicker::CallbackResult cb =
        [columns = m_colTempItems, unit = m_nUnit, picked = std::move(a_picked)](
            PopupScrollPicker::ResultCode a_code, const PopupScrollPicker::ColumnItems&,
            const std::string& a_strTyped) {
            std::optional<std::string> text = Answer(columns, unit, a_code, a_strTyped);
            if (text && picked) picked(*text);
        };
    return nav->PushPopupScrollPicker(m_colTempItems, std::move(cb), Language::GetString("BTN_OK"),
                                      Language::GetString("BTN_CANCEL_BLANK"), "",
                                      engine::RectOffset{50, 50, 0, 0}, 0, true, 2);
}

}  // namespace vesko
