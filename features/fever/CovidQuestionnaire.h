#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "framework/core/data/DateTime.h"
#include "framework/core/data/HKeyValueData.h"
#include "framework/core/data/HKeyValueDataNode.h"

namespace vesko {

class AppData;

// The pure part of the companion-mode questionnaire of the temperature screen: its two record types, the
// symptom and country caches over the data sets, the level lists of a symptom, the symptom text of a daily
// record in both directions, and the date texts.
class CovidQuestionnaire {
public:
    static constexpr int32_t TEST_RECORD = 101;
    static constexpr int32_t DAILY_RECORD = 102;
    static constexpr const char* SYMPTOM_CACHE = "COVID19_SYMPTOM_LIST";
    static constexpr const char* COUNTRY_CACHE = "COVID19_COUNTRY";
    static constexpr const char* COUNTRY_LOCALE_CACHE = "COVID19_COUNTRY_LOCALE";
    // A daily record older than this is not carried over.
    static constexpr int kDailyRecordDays = 14;
    static constexpr int kMaxCountries = 10;
    // The confirmation marker's stored answer to the second test question.
    static constexpr int kConfirmedAnswer = 10;

    // One symptom button's state as a daily record stores it.
    struct Symptom {
        std::string id;
        int degree = 0;
        std::string extra;
    };
    // One choice of a level list.
    struct Level {
        int level = 0;
        std::string label;
    };
    // One country of the picker, in list order.
    struct Country {
        std::string id;
        std::string label;
    };

    // The symptom cache keyed by "ID", filled from the data set "COVID19" when empty; a missing list leaves
    // it empty (one log line).
    static HKeyValueData& SymptomCache(AppData& a_model);
    // The country caches keyed by "ID" and by "LOCALE", filled from the data set "MAIN" when empty.
    static HKeyValueData& CountryCache(AppData& a_model);

    // "KO" or "EN": the current language's part of the data sets' field names.
    static std::string LanguageSuffix();
    // The row's field + "_" + language, else field + "_EN"; "" when neither is there.
    static std::string Localised(const HKeyValueDataNode& a_row, const std::string& a_strField);
    // The same for a language suffix the caller read once.
    static std::string Localised(const HKeyValueDataNode& a_row, const std::string& a_strField,
                                 const std::string& a_strSuffix);
    // The row's level count ("LMAX"); 0 when it does not read.
    static int LevelCount(const HKeyValueDataNode& a_row);
    // The levels of a symptom with more than one: symptom "301" from the highest down, each "n : text", the
    // others from 1 up, each "n" + line break + text; "null" is removed from the texts.
    static std::vector<Level> Levels(const HKeyValueDataNode& a_row);
    // Whether the button shows the degree after its name: several levels, or a typed number.
    static bool ShowsDegree(const HKeyValueDataNode& a_row);

    // The countries sorted by the current language's name when the first row has one, else by the English
    // name; labels in the current language with the English fallback.
    static std::vector<Country> SortedCountries(const HKeyValueData& a_cache);

    // data_6 of a daily record: "id-degree[-extra]" joined by ",".
    static std::string SymptomsText(const std::vector<Symptom>& a_symptoms);
    // The symptoms of a stored data_6; an item without an id is skipped, a degree that does not read is 0.
    static std::vector<Symptom> ParseSymptoms(const std::string& a_strText);
    // The ids of a stored data_4.
    static std::vector<std::string> ParseCountries(const std::string& a_strText);
    // A typed symptom number; 0 when it is not a number.
    static int TypedNumber(const std::string& a_strTyped);

    // "yyyy-MM-dd".
    static std::string DayText(const DateTime& a_dt);
    // A stored "yyyy-MM-dd" date at 00:00; none when it does not read.
    static std::optional<DateTime> ReadDay(const std::string& a_strText);
    // The date text of the two daily questions: with a held record and a date before now, followed by
    // "  (D + n)" with n the whole days since then.
    static std::string DailyDateText(const DateTime& a_dt, const DateTime& a_dtNow, bool a_bRecordHeld);
    // A stored answer index: -1 for a missing one or one that does not read.
    static int ReadAnswer(const std::string& a_strText);
};

}  // namespace vesko
