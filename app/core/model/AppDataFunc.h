#pragma once

#include <string>
#include <string_view>

#include "framework/core/data/HKeyValueData.h"
#include "framework/core/data/HKeyValueDataDic.h"

namespace vesko {

// The health formulas shared by the diary screens, the assessment request and the clinic edition: unit
// conversion and validation of typed temperatures and weights, the time-weighted mean temperature,
// fever-reducer conversions and weight-based doses, the fluid need and the "new" badges of the notice and
// health-information menus. Everything is static; the models hold an instance only so that callers reach it
// through them, and it stores nothing. Main thread only.
class AppDataFunc : public HKeyValueDataDic {
public:
    // Days of diary data that a default selection covers, and how far back the open fever episode is looked
    // for.
    static constexpr int DefaultMDDataSelectDays = 4;

    // Syrup strengths in mg per ml by reducer kind (1 acetaminophen, 2 ibuprofen, 3 dexibuprofen), and the
    // acetaminophen suppository in mg.
    static constexpr int MG_PER_ML_ACETAMINOPHEN = 32;
    static constexpr int MG_PER_ML_IBUPROFEN = 20;
    static constexpr int MG_PER_ML_DEXIBUPROFEN = 12;
    static constexpr int MG_PER_SUPPOSITORY = 125;

    // A temperature in both units; setters answer the same object so that calls chain.
    class TempConvertor {
    public:
        static constexpr const char* UnitC = "℃";
        static constexpr const char* UnitF = "℉";

        static TempConvertor Create() { return TempConvertor(); }
        // Unit 0 is Celsius, any other Fahrenheit.
        TempConvertor& Set(float a_fValue, int a_nUnit);
        TempConvertor& SetC(float a_fValue) { return Set(a_fValue, 0); }
        TempConvertor& SetF(float a_fValue) { return Set(a_fValue, 1); }
        float Get(int a_nUnit) const { return a_nUnit == 0 ? C : F; }
        // One decimal, then the unit sign when asked.
        std::string GetTempStr(int a_nUnit, bool a_bIncludeUnit) const;

        float C = 0;
        float F = 0;
    };

    // A weight in both units; unit 0 is kilograms, any other pounds.
    class WeightConvertor {
    public:
        static constexpr const char* UnitKG = "kg";
        static constexpr const char* UnitLB = "lb";

        static WeightConvertor Create() { return WeightConvertor(); }
        WeightConvertor& Set(float a_fWeight, int a_nUnit);
        WeightConvertor& SetKG(float a_fWeight) { return Set(a_fWeight, 0); }
        WeightConvertor& SetLB(float a_fWeight) { return Set(a_fWeight, 1); }
        float Get(int a_nUnit) const { return a_nUnit == 0 ? KG : LB; }
        std::string GetWeightStr(int a_nUnit, bool a_bIncludeUnit) const;
        // Two decimals: the form written to the child record.
        std::string GetWeightStrF2(int a_nUnit, bool a_bIncludeUnit) const;

        float KG = 0;
        float LB = 0;
    };

    class ReducerDose {
    public:
        // The daily maximum volume in ml for the weight in kg.
        static float GetReducerDose(float a_fWeight, int a_nReducerKind);
        // Weight x ml per kg on a 0.5-ml grid, capped: 16 ml for a single dose (a multiplier below 1), else
        // 100 ml for acetaminophen and 75 ml for any other kind.
        static float GetReducerDose(float a_fWeight, float a_fMlPerKg, int a_nReducerKind);
    };

    class Water {
    public:
        // The basic daily fluid need in ml for the weight in kg.
        static float GetBasicWater(float a_fWeight);
        // The extra ml for a fever of that mean temperature (in its unit) at the measuring position (0 ear).
        static float GetFeverWater(float a_fBasicWater, float a_fAvgTemp, int a_nUnit, int a_nMeasurePos);
        // The extra ml for poor intake: appetite answer 0 to 4, meal answer 0 breast milk only, 1 mixed baby
        // food, 2 normal food.
        static float GetAppetiteWater(float a_fBasicWater, int a_nAppetite, int a_nMeal);
    };

    // Whether a_fValue (0 Celsius, else Fahrenheit) is a body temperature the diary records: 34 to 41 °C
    // or 93 to 105 °F.
    static bool IsPlausibleTemp(float a_fValue, int a_nUnit);
    // A typed temperature as "whole.tenth" in the user's temperature unit; a text without a point has its
    // point put back (365 is 36.5, in Fahrenheit 985 is 98.5 and 1005 is 100.5). Empty for a text that is
    // no plausible temperature (IsPlausibleTemp): the caller asks again.
    static std::string ToValidTemp(const std::string& a_strTemp);
    // A typed weight as "whole.tenth" in the user's weight unit, the whole part clamped to 0..200 kg or
    // 0..440 lb.
    static std::string ToValidWeight(const std::string& a_strWeight);

    // The time-weighted mean of temperature records (data_1 value, data_2 unit text, date) in the unit: each
    // neighbouring pair weighs its mean by the hours between them. 0 for no record; the plain mean when all
    // share one time. A record whose date cannot be read is left out.
    static float GetAvgFever(HKeyValueData a_readings, int a_nUnit);
    // A temperature record's value (data_1) in the unit, converted through its own unit text (data_2: "C"
    // Celsius, any other Fahrenheit); a value that is no number reads as 0.
    static float ReadingTemp(const HKeyValueDataNode& a_row, int a_nUnit);
    // The same from the two texts, for a reader of those columns alone.
    static float ReadingTemp(std::string_view a_strValue, std::string_view a_strUnit, int a_nUnit);
    // A new tree of the selected child's temperature records matching the condition (forced, newest first)
    // whose value in the unit is at least the threshold, keys kept.
    static HKeyValueData GetFeverListAboveTemp(const std::string& a_strCondition, float a_fTemp, int a_nUnit);

    // Conversions between mg and ml of syrup of the kind (0 for an unknown kind), and between ml of
    // acetaminophen syrup and suppositories; three decimals kept, mg rounded to a whole number.
    static float MGtoCC(float a_fMG, int a_nReducerKind);
    static float CCtoMG(float a_fCC, int a_nReducerKind);
    static float CCtoPILL(float a_fCC);
    static float PILLtoCC(float a_fPill);

    // Whether an item dated a_strDate ("yyyy-MM-dd HH:mm:ss") still carries the "new" mark: its date plus
    // NewBadgeHours is not earlier than now. A date that does not read never does.
    static bool IsNewItemDate(const std::string& a_strDate);
    static bool IsShowNoticeNewBadge();
    static void SetReadLatestNoticeID(int a_nNoticeID);
    static bool IsShowHealthInfoNewBadge();
    static void SetReadLatestHealthInfoID(int a_nTabIndex, int a_nItemID);

private:
    // The syrup strength of the kind in mg per ml; 0 for an unknown kind.
    static int MgPerMl(int a_nReducerKind);
};

}  // namespace vesko
