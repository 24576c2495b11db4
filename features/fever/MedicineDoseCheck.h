#pragma once

#include <optional>
#include <string>
#include <vector>

#include "framework/core/data/DateTime.h"
#include "framework/core/data/HKeyValueData.h"

namespace vesko {

class AppDataCache;

// The fever-reducer checks of a medicine save that need no answer from the parent: the typed dose in ml and
// the safety questions the entry raises, in the order they are asked. The questions come from the child's
// age, the day's totals per family (acetaminophen; the ibuprofen family) against the daily maxima and the
// doses of the same family in the 4 hours before. Reads go through the selected child's caches ("TMP").
class MedicineDoseCheck {
public:
    // The typed dose in ml, or the key of the alert that refuses it.
    struct Dose {
        float ml = 0;
        std::string refusal;
    };
    struct Entry {
        bool overAge12 = false;
        int kind = 0;  // reducer kind code 1 to 3 (another code counts with the ibuprofen family)
        float ml = 0;
        DateTime doseTime;
        DateTime now;
        // "_id" of the record being edited; "" for a new entry, which alone gets the 4-hour question.
        std::string editedID;
        // The child's stored weight in kg and its age in days (none without a readable birthday).
        float weightKg = 0;
        std::optional<int> ageDays;
    };
    // Per family: element 0 acetaminophen, element 1 the ibuprofen family; mg from 12 years on, else ml.
    struct Totals {
        float max[2] = {0, 0};
        float cur[2] = {0, 0};
        float percent[2] = {0, 0};
        // -1 none; the kind when the day's other doses are all of it; 10 for a day mixing two kinds.
        int ibuDexiType = -1;
        bool Mixed() const { return ibuDexiType == kMixed; }
    };
    struct Question {
        std::string key;
        // The 4-hour question's remaining allowance, for its "[n]".
        std::optional<float> allowance;
    };

    static constexpr int kMixed = 10;

    static int Family(int a_nKind) { return a_nKind == 1 ? 0 : 1; }

    // Form code 1 liquid, 2 powder, 3 tablet, 4 suppository; the dose unit is the user's ("oz", "tsp", "ml").
    static Dose ToMl(int a_nShape, int a_nKind, const std::string& a_strDose,
                     const std::string& a_strUnitDose);
    // The day's totals of the dose day, the entry included and the edited record's stored version left out.
    static Totals DailyTotals(const Entry& a_entry, AppDataCache& a_cache, HKeyValueData a_maxRows);
    // The questions of the entry, in order; empty when the entry passes them all.
    static std::vector<Question> Questions(const Entry& a_entry, AppDataCache& a_cache,
                                           HKeyValueData a_maxRows);
    // "D_MAX_MG" of row k of "REDUCER_A_LIST"; 0 when missing.
    static float DailyMaxMg(HKeyValueData a_maxRows, int a_nRow);
};

}  // namespace vesko
