/*
 * Turns string-table texts, dates and packaged arrays into the pieces that the note popups show.
 * It keeps no state; OfKey feeds the text of a key through Split, and ArrayKeys supplies such
 * keys.
 */
#include "features/fever/NoteText.h"

#include <charconv>
#include <cstdio>

#include "framework/core/data/HKeyValueData.h"
#include "framework/core/text/Arrays.h"
#include "framework/core/text/ClockText.h"
#include "framework/core/text/Language.h"
#include "platform/engine/Log.h"

namespace vesko {

NoteText::Labelled NoteText::Split(std::string_view a_strText) {
    Labelled out;
    const size_t underscore = a_strText.find('_');
    out.label = std::string(a_strText.substr(0, underscore));
    if (underscore == std::string_view::npos) return out;
    const std::string_view rest = a_strText.substr(underscore + 1);
    int id = 0;
    const auto [end, ec] = std::from_chars(rest.data(), rest.data() + rest.size(), id);
    // The whole rest must be the number: "cough_3" gives label "cough" and id 3, while "cough_3_4"
    // stops at the second underscore and keeps id 0.
    if (ec == std::errc() && end == rest.data() + rest.size()) out.id = id;
    return out;
}

NoteText::Labelled NoteText::OfKey(std::string_view a_strKey) { return Split(Language::GetString(a_strKey)); }

std::string NoteText::DateText(const DateTime& a_dt) {
    char buf[16];
    std::snprintf(buf, sizeof buf, "%04d-%02d-%02d", a_dt.Year(), a_dt.Month(), a_dt.Day());
    return buf;
}

std::string NoteText::TimeText(const DateTime& a_dt) { return ClockText::Time(a_dt); }

std::vector<std::string> NoteText::ArrayKeys(std::string_view a_strName) {
    std::vector<std::string> keys;
    HKeyValueData array = Arrays::GetArray(a_strName);
    // Null items are skipped, so an array holding nothing else is logged as empty too.
    for (int i = 0; i < array.Count(); ++i)
        if (const HKeyValueDataNode::Ptr item = array[i]) keys.push_back(item->Value());
    if (keys.empty())
        engine::Log::Error("NoteText: the array \"" + std::string(a_strName) + "\" is missing or empty");
    return keys;
}

}  // namespace vesko
