/*
 * Turns symptom and country rows into labels and lists, and converts answers, days and symptom
 * lists to and from their stored text. Rows are copied from the data sets into the DataCache of
 * the passed AppData on first use; the class itself holds no state, so what lasts between calls
 * lives there. Level and country labels go through Localised with the suffix from LanguageSuffix,
 * while both list parsers build on Split and drop the empty parts it keeps.
 */
#include "features/fever/CovidQuestionnaire.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <optional>

#include "app/core/diary/DiagnosisQuery.h"
#include "app/core/model/AppData.h"
#include "framework/core/data/HString.h"
#include "framework/core/text/Language.h"
#include "platform/engine/Log.h"

namespace vesko {

namespace {

// Empty parts are kept, so "a,,b" gives three parts and "a," gives two, the last empty. Empty text
// gives no part at all rather than one empty part. Callers must filter what they don't want.
std::vector<std::string> Split(const std::string& a_strText, char a_cSep) {
    std::vector<std::string> parts;
    if (a_strText.empty()) return parts;
    size_t start = 0;
    while (true) {
        const size_t sep = a_strText.find(a_cSep, start);
        parts.push_back(a_strText.substr(start, sep == std::string::npos ? std::string::npos : sep - start));
        if (sep == std::string::npos) return parts;
        start = sep + 1;
    }
}

std::string WithoutNull(std::string a_strText) {
    // The search resumes where the text was cut, because the following characters have moved
    // there; "nullnull" therefore disappears entirely.
    for (size_t at = a_strText.find("null"); at != std::string::npos; at = a_strText.find("null", at))
        a_strText.erase(at, 4);
    return a_strText;
}

// The rows of a data set's list keyed by the field; empty (logged) when the list is missing or no list.
HKeyValueData Keyed(AppData& a_model, const char* a_szSet, const char* a_szList, const char* a_szKey) {
    HKeyValueDataNode* list = a_model.Data[a_szSet].FindChild(a_szList);
    // An empty list is treated like a missing one, so the caller's cache stays empty and the next
    // call tries again.
    if (!list || list->Type() != HKeyValueNodeType::Array || list->Count() == 0) {
        engine::Log::Warning(std::string("CovidQuestionnaire: the data set ") + a_szSet + " has no list " +
                             a_szList + "; the questionnaire goes without it");
        return {};
    }
    HKeyValueData keyed;
    for (int i = 0; i < list->Count(); ++i)
        if (const HKeyValueDataNode::Ptr row = (*list)[i]) {
            // A copy, since attaching a row keys it anew.
            HKeyValueDataNode::Ptr copy = row->AllocClone();
            const std::string key = DiagnosisQuery::Member(*copy, a_szKey);
            keyed.SetChild(key, copy);
        }
    return keyed;
}

}  // namespace

HKeyValueData& CovidQuestionnaire::SymptomCache(AppData& a_model) {
    HKeyValueData& cache = a_model.DataCache[SYMPTOM_CACHE];
    // An empty cache counts as not filled: a failed load is repeated, and logged again, on each
    // call until the list has rows.
    if (cache.Count() == 0) cache = Keyed(a_model, "COVID19", "SYMPTOM_LIST", "ID");
    return cache;
}

HKeyValueData& CovidQuestionnaire::CountryCache(AppData& a_model) {
    HKeyValueData& cache = a_model.DataCache[COUNTRY_CACHE];
    // The ID cache decides for both: the LOCALE cache is built only in the call that fills the ID
    // cache, and stays untouched when no country was found.
    if (cache.Count() == 0) {
        cache = Keyed(a_model, "MAIN", "COUNTRY", "ID");
        if (cache.Count() > 0)
            a_model.DataCache.Set(COUNTRY_LOCALE_CACHE, Keyed(a_model, "MAIN", "COUNTRY", "LOCALE"));
    }
    // Looked up afresh because Set above may have added an entry to the same container since the
    // first reference was taken.
    return a_model.DataCache[COUNTRY_CACHE];
}

std::string CovidQuestionnaire::LanguageSuffix() {
    std::string suffix = Language::LANGUAGE_PREFIX();
    // The cast matters: toupper is undefined for a negative char value other than EOF.
    for (char& c : suffix) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return suffix;
}

std::string CovidQuestionnaire::Localised(const HKeyValueDataNode& a_row, const std::string& a_strField) {
    return Localised(a_row, a_strField, LanguageSuffix());
}

std::string CovidQuestionnaire::Localised(const HKeyValueDataNode& a_row, const std::string& a_strField,
                                          const std::string& a_strSuffix) {
    // Presence decides, not content: an own-language field that exists but is empty is returned as
    // it is, without falling back to English.
    if (const HKeyValueDataNode* own = a_row.FindChild(a_strField + "_" + a_strSuffix)) return own->Value();
    return DiagnosisQuery::Member(a_row, (a_strField + "_EN").c_str());
}

int CovidQuestionnaire::LevelCount(const HKeyValueDataNode& a_row) {
    return HString::ToAtoi(DiagnosisQuery::Member(a_row, "LMAX"), 0);
}

std::vector<CovidQuestionnaire::Level> CovidQuestionnaire::Levels(const HKeyValueDataNode& a_row) {
    std::vector<Level> levels;
    // A count of 0, which also stands for an unreadable "LMAX", skips the loop and gives an empty
    // list.
    const int count = LevelCount(a_row);
    const std::string suffix = LanguageSuffix();
    const bool descending = DiagnosisQuery::Member(a_row, "ID") == "301";
    for (int i = 0; i < count; ++i) {
        // With a count of 3, symptom "301" runs 3, 2, 1 and the others 1, 2, 3. The level number
        // also picks the text field, so label and text stay paired in either order.
        const int level = descending ? count - i : i + 1;
        const std::string text = WithoutNull(Localised(a_row, "L" + std::to_string(level), suffix));
        levels.push_back({level, std::to_string(level) + (descending ? " : " : "\n") + text});
    }
    return levels;
}

bool CovidQuestionnaire::ShowsDegree(const HKeyValueDataNode& a_row) {
    const std::string& id = DiagnosisQuery::Member(a_row, "ID");
    // "101" and "108" show a degree whatever their level count.
    return LevelCount(a_row) > 1 || id == "101" || id == "108";
}

std::vector<CovidQuestionnaire::Country> CovidQuestionnaire::SortedCountries(const HKeyValueData& a_cache) {
    std::vector<HKeyValueDataNode::Ptr> rows;
    HKeyValueData cache = a_cache;
    for (int i = 0; i < cache.Count(); ++i)
        if (HKeyValueDataNode::Ptr row = cache[i]) rows.push_back(std::move(row));
    const std::string suffix = LanguageSuffix();
    const std::string own = "NAME_" + suffix;
    // The first row picks one sort field for the whole list, so names of two languages are not
    // mixed in the ordering. Labels are chosen row by row and may still fall back to English.
    const std::string sortField = !rows.empty() && rows.front()->FindChild(own) ? own : "NAME_EN";
    std::vector<std::pair<std::string, Country>> keyed;
    keyed.reserve(rows.size());
    for (const HKeyValueDataNode::Ptr& row : rows)
        keyed.push_back({DiagnosisQuery::Member(*row, sortField.c_str()),
                         {DiagnosisQuery::Member(*row, "ID"), Localised(*row, "NAME", suffix)}});
    // Names compare by char value, not by a locale's collation, and rows with equal names keep
    // their cache order.
    std::stable_sort(keyed.begin(), keyed.end(),
                     [](const auto& a_left, const auto& a_right) { return a_left.first < a_right.first; });
    std::vector<Country> countries;
    countries.reserve(keyed.size());
    for (auto& [key, country] : keyed) countries.push_back(std::move(country));
    return countries;
}

// Two symptoms, "101" with degree 38 and "301" with degree 2 and extra "x", give "101-38,301-2-x".
// An empty extra leaves out its dash too. Nothing is escaped, so ids and extras must be free of
// "," and "-" to be read back by ParseSymptoms.
std::string CovidQuestionnaire::SymptomsText(const std::vector<Symptom>& a_symptoms) {
    std::string text;
    for (const Symptom& s : a_symptoms) {
        if (!text.empty()) text += ",";
        text += s.id + "-" + std::to_string(s.degree);
        if (!s.extra.empty()) text += "-" + s.extra;
    }
    return text;
}

std::vector<CovidQuestionnaire::Symptom> CovidQuestionnaire::ParseSymptoms(const std::string& a_strText) {
    std::vector<Symptom> symptoms;
    for (const std::string& item : Split(a_strText, ',')) {
        const std::vector<std::string> parts = Split(item, '-');
        // Covers both an empty item, for which Split returns no parts, and one starting with "-",
        // whose id is empty. "301-2,,101" thus gives two symptoms, the second with degree 0 and no
        // extra.
        if (parts.empty() || parts[0].empty()) continue;
        Symptom s{parts[0], parts.size() > 1 ? HString::ToAtoi(parts[1], 0) : 0,
                  parts.size() > 2 ? parts[2] : ""};
        symptoms.push_back(std::move(s));
    }
    return symptoms;
}

// Empty ids are dropped, so "1,,2," gives "1" and "2"; order and duplicates stay as stored.
std::vector<std::string> CovidQuestionnaire::ParseCountries(const std::string& a_strText) {
    std::vector<std::string> ids;
    for (std::string& id : Split(a_strText, ','))
        if (!id.empty()) ids.push_back(std::move(id));
    return ids;
}

int CovidQuestionnaire::TypedNumber(const std::string& a_strTyped) { return HString::ToAtoi(a_strTyped, 0); }

std::string CovidQuestionnaire::DayText(const DateTime& a_dt) {
    // A four-digit year needs 10 characters and the terminator; snprintf would cut longer text to
    // the buffer.
    char text[16];
    std::snprintf(text, sizeof text, "%04d-%02d-%02d", a_dt.Year(), a_dt.Month(), a_dt.Day());
    return text;
}

std::optional<DateTime> CovidQuestionnaire::ReadDay(const std::string& a_strText) {
    const std::optional<DateTime> read = HString::TryParseDateTime(a_strText);
    if (!read) return std::nullopt;
    // Rebuilt from the date parts alone, so a time of day in the stored text cannot shift the day
    // count in DailyDateText.
    return DateTime(read->Year(), read->Month(), read->Day());
}

std::string CovidQuestionnaire::DailyDateText(const DateTime& a_dt, const DateTime& a_dtNow,
                                              bool a_bRecordHeld) {
    std::string text = DayText(a_dt);
    if (a_bRecordHeld && a_dt < a_dtNow) {
        // Integer division drops the started day: from 00:00 on the 1st to 15:00 on the 3rd is 63
        // hours, giving "(D + 2)". Less than 24 hours gives "(D + 0)".
        const int64_t days = (a_dtNow.ToLocalMilliseconds() - a_dt.ToLocalMilliseconds()) / 86400000;
        text += "  (D + " + std::to_string(days) + ")";
    }
    return text;
}

int CovidQuestionnaire::ReadAnswer(const std::string& a_strText) {
    const std::optional<double> read = HString::TryParseDouble(a_strText, false);
    // The round trip through int rejects fractions: 2.5 becomes 2, differs from the value read and
    // yields -1, while 2 passes unchanged.
    if (!read || *read != static_cast<double>(static_cast<int>(*read))) return -1;
    return static_cast<int>(*read);
}

}  // namespace vesko
