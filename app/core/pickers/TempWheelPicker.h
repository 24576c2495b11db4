#pragma once

#include <functional>
#include <optional>
#include <string>

#include "framework/ui/pickers/PopupScrollPicker.h"

namespace vesko {

// The temperature wheels of the entry screens: a whole-degree column (34 to 41 °C or 93 to 105 °F) and a
// tenth column, built at the first use with the user's unit of that moment and kept for the owner's life,
// their start positions remembered per unit in the settings store. An owner keeps one instance and opens it
// over the text it shows; the answer is the new text, already normalised. Main thread only.
class TempWheelPicker {
public:
    static constexpr const char* LEFT_INDEX_KEY = "LATEST_INPUT_TEMP_LEFT_INDEX_";
    static constexpr const char* RIGHT_INDEX_KEY = "LATEST_INPUT_TEMP_RIGHT_INDEX_";
    // 36.5 °C and 97.5 °F the first time.
    static constexpr int kDefaultLeftC = 2;
    static constexpr int kDefaultLeftF = 4;
    static constexpr int kDefaultRight = 5;

    using Picked = std::function<void(const std::string& a_strText)>;

    // The two columns, built on the first call.
    const PopupScrollPicker::ColumnItems& Columns();
    // The unit the columns were built in (0 Celsius, 1 Fahrenheit); the user's unit before they are built.
    int Unit() const;

    // Moves the columns to the shown text when it reads as a number above 0 ("37.5": 37 and 5); any other
    // text (empty, "0.0", a value with its unit mark-up) leaves them where they are.
    void FollowText(const std::string& a_strShown);

    // Builds the columns, follows the shown text and pushes the wheel picker with the owner's stock options
    // (the "BTN_OK" and "BTN_CANCEL_BLANK" texts, side padding 50, typed entry on the numbers keyboard).
    // OK calls a_picked with the new text; Cancel nothing. False when no picker could be pushed.
    bool Open(const std::string& a_strShown, Picked a_picked);

    // The text an answer gives: the typed text through AppDataFunc::ToValidTemp, else whole + "." + tenth of
    // the picked entries, whose positions are then stored under the unit's keys. None for Cancel, and for a
    // typed text that is no plausible reading, after the alert "null_fever".
    std::optional<std::string> Answer(PopupScrollPicker::ResultCode a_code, const std::string& a_strTyped) {
        return Answer(Columns(), m_nUnit, a_code, a_strTyped);
    }

private:
    // Needs nothing of the owner's, so that an answer after the owner is gone still stores the positions.
    static std::optional<std::string> Answer(const PopupScrollPicker::ColumnItems& a_columns, int a_nUnit,
                                             PopupScrollPicker::ResultCode a_code,
                                             const std::string& a_strTyped);
    void Build();

    PopupScrollPicker::ColumnItems m_colTempItems;
    int m_nUnit = 0;
};

}  // namespace vesko
