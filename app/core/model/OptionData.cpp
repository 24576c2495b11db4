/*
 * Keeps the user's options as a flat tree of texts, saved as one JSON text through DataManager and
 * partly copied to the native side. Construction loads the stored tree and fills in defaults when
 * it lacks the "Init" marker. Push and test mode bypass the tree and go straight to DataManager.
 * Unit names come from comma-separated language texts indexed by the stored unit, and the dose
 * text is built from such a name.
 */
#include "app/core/model/OptionData.h"

#include <optional>
#include <vector>

#include "app/core/hooks/DeviceHooks.h"
#include "app/core/model/NumberText.h"
#include "app/core/settings/DataManager.h"
#include "framework/core/data/HString.h"
#include "framework/core/data/JsonValue.h"
#include "framework/core/text/Language.h"
#include "framework/core/text/Locale.h"
#include "platform/engine/Log.h"

namespace vesko {

namespace {

// Empty pieces are kept, so the result has at least one item: "" gives one empty item and "a,,b"
// gives three. UnitDoseStr depends on this when it falls back to item 0.
std::vector<std::string> SplitAtCommas(const std::string& a_strText) {
    std::vector<std::string> items;
    size_t start = 0;
    for (;;) {
        const size_t comma = a_strText.find(',', start);
        items.push_back(
            a_strText.substr(start, comma == std::string::npos ? std::string::npos : comma - start));
        if (comma == std::string::npos) return items;
        start = comma + 1;
    }
}

}  // namespace

OptionData::OptionData() { Init(); }

void OptionData::Init() {
    LoadData();
    // The marker alone decides, not the single options: one missing from a marked store gets no
    // default here and reads as its getter's fallback.
    if (m_KVData.ContainsKey("Init")) return;
    SetRingEnable(true);
    SetVibrateEnable(true);
    SetAlarmVolume(0.7f);
    SetAlarmCount(2);
    // Saved together with the defaults, so the next start finds the marker and leaves the user's
    // choices alone.
    m_KVData["Init"].SetValue("1");
    SaveData();
}

void OptionData::LoadData() {
    // Starting from an empty tree keeps options that are no longer stored from surviving a reload.
    m_KVData = HKeyValueData();
    const std::string text = DataManager::GetString(STORE_KEY);
    HKeyValueData stored;
    if (!text.empty()) {
        // Anything but an object reads as no options, so the defaults are written again; one line says why.
        std::string error;
        const std::optional<JsonValue> value = JsonValue::Parse(text, &error);
        if (value && value->RootKind() == JsonValue::Kind::Object) {
            value->MergeInto(*stored.ToKeyValueDataNode(), false);
        } else {
            // A valid array or number parses without an error text, hence the separate wording for
            // it.
            engine::Log::Warning("OptionData: the stored options are no JSON object (" +
                                 (value ? std::string("another value") : error) +
                                 "); the defaults are written again");
        }
    }
    // Only the first level is taken over. A member that is no text keeps its key with an empty
    // value, so the options stay flat.
    for (int i = 0; i < stored.Count(); ++i) {
        const HKeyValueDataNode::Ptr member = stored[i];
        if (member) m_KVData[member->Key()].SetValue(std::string(member->IsText() ? member->Value() : ""));
    }
}

// The native side holds its own copies of ring, vibration and volume; writing them in the same
// call as the store keeps the two in step.
void OptionData::SaveData() {
    DataManager::SetString(STORE_KEY, m_KVData.ToJsonString());
    const std::shared_ptr<DeviceHooks> device = DeviceHooks::Get();
    device->SetNativeAppData("is_alram_on", RingEnable() ? "1" : "0");
    device->SetNativeAppData("is_vibration_on", VibrateEnable() ? "1" : "0");
    device->SetNativeAppData("setup_volume", HString::ToFtoa(AlarmVolume()));
}

float OptionData::AlarmVolume() const {
    const HKeyValueDataNode* member = m_KVData.FindChild("AlarmVolume");
    return member ? member->ValueFloat() : 0.f;
}

int OptionData::IntMember(const char* a_szKey) const {
    const HKeyValueDataNode* member = m_KVData.FindChild(a_szKey);
    return member ? member->ValueInt() : 0;
}

// A stored unit wins over the locale. The locale's choice is not written back, so it follows a
// later change of locale; 0 is Celsius or kilograms in AppDataFunc's convertors.
int OptionData::UnitMember(const char* a_szKey) const {
    if (const HKeyValueDataNode* member = m_KVData.FindChild(a_szKey)) return member->ValueInt();
    return Locale::current() == "kr" ? 0 : 1;
}

bool OptionData::PushEnable() const { return DataManager::GetPushYn(); }

void OptionData::SetPushEnable(bool a_bValue) { DataManager::SetPushYn(a_bValue); }

bool OptionData::IsTestMode() const { return DataManager::GetBool("IsTestMode", false); }

// Reaches the settings and the native side at once, without SaveData.
void OptionData::SetIsTestMode(bool a_bValue) {
    DataManager::SetBool("IsTestMode", a_bValue);
    DeviceHooks::Get()->SetNativeAppData("is_test", a_bValue ? "1" : "0");
}

// The index and the language's list come from different places and may not match; an index outside
// the list gives an empty text instead of a read out of bounds.
std::string OptionData::ListItem(const char* a_szList, int a_nIndex) {
    const std::vector<std::string> items = SplitAtCommas(Language::GetString(a_szList));
    return a_nIndex >= 0 && a_nIndex < static_cast<int>(items.size()) ? items[static_cast<size_t>(a_nIndex)]
                                                                      : "";
}

std::string OptionData::UnitTempStr() const { return ListItem("_list_unit_temp", UnitTemp()); }

// Unlike UnitTempStr this is not const: an index outside the list is reset to 0 through the
// setter, so asking for the name can change the option.
std::string OptionData::UnitDoseStr() {
    const std::vector<std::string> items = SplitAtCommas(Language::GetString("_list_unit_dose"));
    // A negative index is out of the list as much as one past its end.
    if (UnitDose() < 0 || UnitDose() >= static_cast<int>(items.size())) SetUnitDose(0);
    return items[static_cast<size_t>(UnitDose())];
}

// The unit's name picks the divisor, so the language list must spell "oz" and "tsp" exactly; any
// other name leaves the ml figure undivided. 45 ml gives 1.50 oz, 9.0 tsp or 45.0. Halves go to
// the even digit, so 1.25 ml is written 1.2.
std::string OptionData::CreateDoseStringFromCC(float a_fCC, bool a_bIncludeUnit) {
    const std::string unit = UnitDoseStr();
    std::string text;
    if (unit == "oz")
        text = NumberText::FixedHalfEven(a_fCC / 30.f, 2);
    else if (unit == "tsp")
        text = NumberText::FixedHalfEven(a_fCC / 5.f, 1);
    else
        text = NumberText::FixedHalfEven(a_fCC, 1);
    return a_bIncludeUnit ? text + unit : text;
}

}  // namespace vesko
