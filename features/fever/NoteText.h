#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "framework/core/data/DateTime.h"

namespace vesko {

// The texts the note popups share: list items whose text is a label, "_" and an id, the date and time lines
// and the packaged arrays they build their lists from.
class NoteText {
public:
    struct Labelled {
        std::string label;
        // 0 when the part after the first "_" is missing or no integer.
        int id = 0;
    };

    // The label before the first "_" and the integer after it.
    static Labelled Split(std::string_view a_strText);
    // Split of the text of the key.
    static Labelled OfKey(std::string_view a_strKey);
    // The label part of the text of the key; "" for a key without text.
    static std::string Label(std::string_view a_strKey) { return OfKey(a_strKey).label; }

    // "yyyy-MM-dd" and "tt hh:mm" (the half-day designator of the language, a 12-hour clock).
    static std::string DateText(const DateTime& a_dt);
    static std::string TimeText(const DateTime& a_dt);

    // The item texts (string-table keys) of a packaged array, in order; empty, with one log line, when the
    // array is missing or empty.
    static std::vector<std::string> ArrayKeys(std::string_view a_strName);
};

}  // namespace vesko
