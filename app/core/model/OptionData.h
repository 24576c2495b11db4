#pragma once

#include <string>

#include "framework/core/data/HKeyValueData.h"

namespace vesko {

// The user's options (AppData::OptionData): one tree of text leaves stored as one JSON object under
// "AppData.OptionData". Setters change the tree in memory and SaveData persists it, except PushEnable and
// IsTestMode, which live in the settings store and are stored at once. The units follow the device locale
// ("kr": 0, else 1) until the user picks one. Main thread only.
class OptionData {
public:
    static constexpr const char* STORE_KEY = "AppData.OptionData";

    // Loads the options (Init).
    OptionData();

    // LoadData; on the first start (no "Init" member) writes the defaults and saves them.
    void Init();
    // Replaces the options by the stored ones; a stored text that is not JSON gives no options.
    void LoadData();
    // Stores the options and mirrors the ring, vibration and volume options to the native side.
    void SaveData();

    bool RingEnable() const { return IntMember("RingEnable") == 1; }
    void SetRingEnable(bool a_bValue) { m_KVData["RingEnable"].SetValueInt(a_bValue ? 1 : 0); }
    bool VibrateEnable() const { return IntMember("VibrateEnable") == 1; }
    void SetVibrateEnable(bool a_bValue) { m_KVData["VibrateEnable"].SetValueInt(a_bValue ? 1 : 0); }
    float AlarmVolume() const;
    void SetAlarmVolume(float a_fValue) { m_KVData["AlarmVolume"].SetValueFloat(a_fValue); }
    int AlarmCount() const { return IntMember("AlarmCount"); }
    void SetAlarmCount(int a_nValue) { m_KVData["AlarmCount"].SetValueInt(a_nValue); }

    // 0 Celsius, 1 Fahrenheit.
    int UnitTemp() const { return UnitMember("UnitTemp"); }
    void SetUnitTemp(int a_nValue) { m_KVData["UnitTemp"].SetValueInt(a_nValue); }
    // 0 kilograms, 1 pounds.
    int UnitWeight() const { return UnitMember("UnitWeight"); }
    void SetUnitWeight(int a_nValue) { m_KVData["UnitWeight"].SetValueInt(a_nValue); }
    // The index of the dose unit in the text "_list_unit_dose".
    int UnitDose() const { return UnitMember("UnitDose"); }
    void SetUnitDose(int a_nValue) { m_KVData["UnitDose"].SetValueInt(a_nValue); }

    bool PushEnable() const;
    void SetPushEnable(bool a_bValue);
    bool IsTestMode() const;
    // Stores the flag and tells the native side ("is_test").
    void SetIsTestMode(bool a_bValue);

    // The display name of the temperature unit; "" for a unit the list does not have.
    std::string UnitTempStr() const;
    // The display name of the dose unit; a unit the list does not have is first set to 0 in memory.
    std::string UnitDoseStr();
    // A volume in millilitres written in the user's dose unit: "oz" with 2 decimals, "tsp" with 1, any
    // other unit as millilitres with 1, halves to even; the unit name follows without a space when asked.
    std::string CreateDoseStringFromCC(float a_fCC, bool a_bIncludeUnit);

    // The tree itself (every value a text leaf).
    HKeyValueData& KVData() { return m_KVData; }

protected:
    // Item a_nIndex of the text a_szList split at commas; "" for an index the list does not have.
    static std::string ListItem(const char* a_szList, int a_nIndex);

private:
    int IntMember(const char* a_szKey) const;
    // The stored unit, else 0 in Korea and 1 elsewhere.
    int UnitMember(const char* a_szKey) const;

    HKeyValueData m_KVData;
};

}  // namespace vesko
