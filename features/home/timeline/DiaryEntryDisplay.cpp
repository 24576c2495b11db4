/*
 * Turns a diary record, a node of string fields, into the texts, level colour and icon of a list
 * row. BindListItem has to run first: it stores the row's widgets in Params, where UpdateListItem
 * finds them through Row. IconOf then picks an icon number from the record's type and data_1, and
 * that number also selects the code that writes the text. Missing fields read as empty or 0 and
 * missing widgets are skipped, so an incomplete record or template leaves gaps in the row instead
 * of stopping the list.
 */
#include "features/home/timeline/DiaryEntryDisplay.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cstdlib>
#include <optional>
#include <string_view>
#include <vector>

#include "app/clinic/AppDataH.h"
#include "app/core/model/AppData.h"
#include "app/core/model/AppDataFunc.h"
#include "app/core/model/NumberText.h"
#include "framework/core/data/HString.h"
#include "framework/core/text/Arrays.h"
#include "framework/core/text/Colors.h"
#include "framework/core/text/Language.h"
#include "framework/core/text/Locale.h"
#include "framework/ui/widgets/HDicMark.h"
#include "framework/ui/widgets/HSpriteSelector.h"
#include "platform/engine/Log.h"
#include "platform/engine/Object.h"
#include "platform/engine/Ref.h"
#include "platform/engine/ui/RectTransform.h"
#include "platform/engine/ui/RichText.h"
#include "platform/engine/ui/Text.h"

namespace vesko {

namespace {

constexpr const char* kSymptomCache = "COVID19_SYMPTOM_LIST";
// Positions in the row's sprite selector. UpdateListItem switches on the same numbers, so a change
// here must agree with IconOf and with the plain 2 and 10 used there.
constexpr int kIconTemp = 0;
constexpr int kIconReducer = 1;
constexpr int kIconResult = 8;
constexpr int kIconCompanion = 9;
// A black circle (U+25CF), coloured by the level.
constexpr const char* kLevelMark = "\u25CF";

using TextRef = engine::Ref<engine::Text>;

// Keeps empty pieces and returns at least one: "" gives one empty piece and "a__b" gives "a", ""
// and "b". Callers read piece 0 unchecked because of this. The views point into a_str, which has
// to outlive them.
std::vector<std::string_view> Split(std::string_view a_str, char a_cSep) {
    std::vector<std::string_view> out;
    size_t start = 0;
    for (;;) {
        const size_t at = a_str.find(a_cSep, start);
        out.push_back(
            a_str.substr(start, at == std::string_view::npos ? std::string_view::npos : at - start));
        if (at == std::string_view::npos) return out;
        start = at + 1;
    }
}

std::string Join(const std::vector<std::string>& a_parts, std::string_view a_sep) {
    std::string out;
    for (const std::string& part : a_parts) {
        // The address test tells the first element from the later ones, so an empty first part
        // still gets its separator: "" and "a" joined by ", " give ", a".
        if (!out.empty() || &part != &a_parts.front()) out += a_sep;
        out += part;
    }
    return out;
}

// The reference points into the record, or to one shared empty string when the key is missing, so
// it must not be kept longer than the record.
const std::string& Field(const HKeyValueDataNode& a_record, std::string_view a_key) {
    static const std::string s_empty;
    const HKeyValueDataNode* child = a_record.FindChild(a_key);
    return child ? child->Value() : s_empty;
}

// A whole number as the server writes one; none for anything else.
std::optional<int> ParseInt(std::string_view a_str) {
    while (!a_str.empty() && a_str.front() == ' ') a_str.remove_prefix(1);
    while (!a_str.empty() && a_str.back() == ' ') a_str.remove_suffix(1);
    // from_chars takes a minus sign but no plus, so a plus is removed first.
    if (!a_str.empty() && a_str.front() == '+') a_str.remove_prefix(1);
    int value = 0;
    const auto [end, ec] = std::from_chars(a_str.data(), a_str.data() + a_str.size(), value);
    // The whole text has to be used up: "12" gives 12, while "12a", an empty text and a number too
    // large for int give none.
    if (ec != std::errc() || end != a_str.data() + a_str.size() || a_str.empty()) return std::nullopt;
    return value;
}

// A missing or unreadable field gives 0, the same as a written "0"; ParseInt keeps the two apart.
int IntField(const HKeyValueDataNode& a_record, std::string_view a_key) {
    return ParseInt(Field(a_record, a_key)).value_or(0);
}

std::optional<float> ParseFloat(const std::string& a_str) {
    if (a_str.empty()) return std::nullopt;
    char* end = nullptr;
    const float value = std::strtof(a_str.c_str(), &end);
    while (end && *end == ' ') ++end;
    // Spaces after the number are accepted, anything else refuses the text: "36.5 " gives 36.5 and
    // "36.5C" gives none.
    if (!end || *end != '\0' || end == a_str.c_str()) return std::nullopt;
    return value;
}

float FloatField(const HKeyValueDataNode& a_record, std::string_view a_key) {
    return ParseFloat(Field(a_record, a_key)).value_or(0.f);
}

// a_what must not be empty: an empty match would be found at the same place again and the loop
// would not end.
std::string RemoveAll(std::string a_text, std::string_view a_what) {
    for (size_t at = a_text.find(a_what); at != std::string::npos; at = a_text.find(a_what, at))
        a_text.erase(at, a_what.size());
    return a_text;
}

bool InKorea() { return Locale::current() == "kr"; }

// An array element's text split into its name and id; none when it does not split into exactly two.
struct Named {
    std::string name;
    std::string id;
};
// The element's value is a language key, and the text found for it is what gets split. A name that
// itself holds an underscore makes three pieces, and the element is left out.
std::optional<Named> NamedElement(const HKeyValueDataNode& a_item) {
    const std::string text = Language::GetString(a_item.Value());
    const std::vector<std::string_view> parts = Split(text, '_');
    if (parts.size() != 2) return std::nullopt;
    // The pieces are copied because the views point into the local text.
    return Named{std::string(parts[0]), std::string(parts[1])};
}

// Hands the elements to a_f in array order, which NamesOf and NameOfId build on; null elements and
// those that do not split are passed over.
template <class F>
void ForEachNamed(const char* a_szArray, F a_f) {
    HKeyValueData array = Arrays::GetArray(a_szArray);
    HKeyValueDataNode& root = *array.ToKeyValueDataNode();
    for (int i = 0; i < root.Count(); ++i)
        if (HKeyValueDataNode::Ptr item = root[i])
            if (std::optional<Named> named = NamedElement(*item)) a_f(*named);
}

// The names of the array's elements whose id is among the ids, in the array's order.
std::string NamesOf(const char* a_szArray, const std::string& a_strIds) {
    // Ids are compared as text, so "3" does not match "03". Ids "5_2" give the name of 2 first if
    // the array lists it first, and an id without an element is dropped.
    const std::vector<std::string_view> ids = Split(a_strIds, '_');
    std::vector<std::string> names;
    ForEachNamed(a_szArray, [&](const Named& a_named) {
        if (std::find(ids.begin(), ids.end(), a_named.id) != ids.end()) names.push_back(a_named.name);
    });
    return Join(names, ", ");
}

// The name of the last element with that id; none when no element has it.
std::optional<std::string> NameOfId(const char* a_szArray, int a_nId) {
    std::optional<std::string> found;
    ForEachNamed(a_szArray, [&](const Named& a_named) {
        // Compared as numbers, unlike in NamesOf, so "03" matches 3. An id that is no number
        // matches nothing, not even 0.
        if (ParseInt(a_named.id) == a_nId) found = a_named.name;
    });
    return found;
}

// Answers 10 and 1 in data_2 have texts of their own; any other value, a missing one included,
// gets covid_q2_a1. The closing newline lets CompanionSubText put the symptoms on the next line.
std::string CompanionAnswer(const HKeyValueDataNode& a_record) {
    const int answer = IntField(a_record, "data_2");
    const char* key = answer == 10 ? "covid_text41" : answer == 1 ? "covid_q2_a2" : "covid_q2_a1";
    return RemoveAll(Language::GetString("covid_q2"), "· ") + " : " + Language::GetString(key) + "\n";
}

// Indexes the symptoms by ID at first use, so later rows find one without walking the list. While
// the cache is empty each call tries again, so a list that arrives later is still picked up.
// Options without dictionaries of their own use those of AppData.
HKeyValueData& SymptomList(const DiaryEntryOptions& a_options) {
    HKeyValueDataDic& cache = a_options.symptomCache ? *a_options.symptomCache : AppData::current().DataCache;
    HKeyValueDataDic& sets = a_options.symptomDataSets ? *a_options.symptomDataSets : AppData::current().Data;
    HKeyValueData& list = cache[kSymptomCache];
    if (list.Count() == 0) {
        if (HKeyValueDataNode* items = sets["COVID19"].FindChild("SYMPTOM_LIST"))
            for (int i = 0; i < items->Count(); ++i)
                if (HKeyValueDataNode::Ptr item = (*items)[i]) list.SetChild(Field(*item, "ID"), item);
    }
    return list;
}

std::string SymptomName(const DiaryEntryOptions& a_options, std::string_view a_id) {
    HKeyValueDataNode* item = SymptomList(a_options).FindChild(a_id);
    if (!item) return {};
    std::string prefix = Language::LANGUAGE_PREFIX();
    // A prefix "kr" leads to the field NAME_KR. The lambda takes unsigned char because toupper is
    // undefined for negative char values.
    std::transform(prefix.begin(), prefix.end(), prefix.begin(),
                   [](unsigned char c) { return std::toupper(c); });
    if (const HKeyValueDataNode* name = item->FindChild("NAME_" + prefix)) return name->Value();
    // A symptom without a name in the current language shows its English one, or nothing when that
    // is missing too.
    return Field(*item, "NAME_EN");
}

std::string CompanionSubText(const HKeyValueDataNode& a_record, const HKeyValueDataNode& a_symptom,
                             const DiaryEntryOptions& a_options) {
    std::string text;
    // The question's answer comes from a_record and is left out unless data_1 is 1; the symptoms
    // below come from a_symptom.
    if (IntField(a_record, "data_1") == 1) text = CompanionAnswer(a_record);
    text += Language::GetString("filter_symptom") + " : ";
    const std::string& entries = Field(a_symptom, "data_6");
    if (entries.empty()) {
        text += Language::GetString("none");
    } else {
        std::vector<std::string> shown;
        // Entries are id and value pairs: "3-2,7-1" gives the name of symptom 3 with "(2)", then
        // that of symptom 7 with "(1)". An entry without a dash is skipped, and an unknown id
        // leaves only its parentheses.
        for (std::string_view entry : Split(entries, ',')) {
            const size_t dash = entry.find('-');
            if (dash == std::string_view::npos) continue;
            shown.push_back(SymptomName(a_options, entry.substr(0, dash)) + "(" +
                            std::string(entry.substr(dash + 1)) + ")");
        }
        text += Join(shown, ", ");
    }
    return "<color=#252525>" + text + "</color>";
}

// Expects Celsius, whatever unit the row shows. A limit belongs to the band above it: 37.5 is
// already Lv_2 and 39.0 is Lv_4.
const char* EarBand(float a_fC) {
    if (a_fC < 36.0f) return "fever_Lv_0";
    if (a_fC < 37.5f) return "fever_Lv_1";
    if (a_fC < 38.0f) return "fever_Lv_2";
    if (a_fC < 39.0f) return "fever_Lv_3";
    return "fever_Lv_4";
}

// There is no Lv_2 here, and the limits differ from EarBand: 37.4 is Lv_1 there but Lv_3 here.
const char* ArmpitBand(float a_fC) {
    if (a_fC < 35.0f) return "fever_Lv_0";
    if (a_fC < 37.3f) return "fever_Lv_1";
    if (a_fC < 38.5f) return "fever_Lv_3";
    return "fever_Lv_4";
}

// text is a Language key and colour a Colors key. They are spelled with a different case of the L,
// and their levels may differ, as for codes 29 and 30.
struct ResultText {
    const char* text;
    const char* colour;
};
// The tests run upwards, so their order matters: each one takes what the earlier ones left. Only
// 31 to 35 and 37 to 40 reach the last line.
ResultText ResultOfCode(int a_nCode) {
    if (a_nCode <= 5) return {"fever_lv_1", "fever_Lv_1"};
    if (a_nCode <= 12) return {"fever_lv_2", "fever_Lv_2"};
    if (a_nCode <= 20) return {"fever_lv_3", "fever_Lv_3"};
    if (a_nCode <= 28) return {"fever_lv_4", "fever_Lv_4"};
    if (a_nCode == 29) return {"fever_lv_re", "fever_Lv_1"};
    if (a_nCode == 30 || a_nCode == 36 || a_nCode > 40) return {"fever_lv_5", "fever_Lv_4"};
    return {"fever_lv_0", "fever_Lv_0"};
}

std::string LevelText(std::string_view a_strLevel) {
    const char* names[] = {"low", "medium", "high"};
    // The explicit optional gives the chain a common type, which int and nullopt alone do not
    // have. Any text but "0", "1" or "2" is no level and ends in an empty result.
    const std::optional<int> level = a_strLevel == "0"   ? 0
                                     : a_strLevel == "1" ? 1
                                     : a_strLevel == "2" ? std::optional<int>(2)
                                                         : std::nullopt;
    if (!level) return {};
    const std::string name = names[*level];
    // Level "1" builds the keys covid_result_color_medium and covid_result_medium1, so the names
    // above are parts of language keys.
    return "<color=#" + Language::GetString("covid_result_color_" + name) + ">" +
           Language::GetString("covid_result_" + name + "1") + "</color>";
}

// The bound objects of a row.
struct Row {
    HDicMark& mark;
    engine::Text* date = nullptr;
    engine::Object* history = nullptr;
    HSpriteSelector* icon = nullptr;

    // Reads what BindListItem stored. In a row that was not bound, or whose widgets are gone, the
    // pointers stay null and the writers below do nothing. They are plain pointers, so a Row is
    // meant for one update and not for keeping.
    explicit Row(HDicMark& a_mark) : mark(a_mark) {
        if (const auto* text = a_mark.Params.TryGet<TextRef>("TextDate")) date = text->Get();
        if (const auto* rect = a_mark.Params.TryGet<engine::Ref<engine::RectTransform>>("TranHistory"))
            if (engine::RectTransform* r = rect->Get()) history = &r->object();
        if (const auto* sel = a_mark.Params.TryGet<engine::Ref<HSpriteSelector>>("SelIcon"))
            icon = sel->Get();
    }
    // Serves the entry line and its copy alike, since both have children of the same names; null
    // when the line, the child or its Text is missing.
    engine::Text* LineText(engine::Object* a_line, const char* a_szName) const {
        engine::Object* o = a_line ? a_line->FindChild(a_szName) : nullptr;
        return o ? o->GetComponent<engine::Text>() : nullptr;
    }
    engine::Text* Data() const { return LineText(history, "TextData"); }
    void SetData(const std::string& a_strText) const {
        if (engine::Text* t = Data()) t->SetText(a_strText);
    }
    // The level's colour goes on the dot beside the text: the text stays dark, as no level colour reads on
    // the white row (the yellow of a mild fever is 1.8:1).
    void SetLevel(const char* a_szKey) const {
        engine::Text* mark = LineText(history, "LevelMark");
        if (!mark) return;
        mark->SetText(kLevelMark);
        mark->SetColor(Colors::GetColor(a_szKey));
        mark->object().SetActive(true);
    }
    void SelectIcon(int a_nIcon) const {
        if (icon) icon->Select(a_nIcon);
    }
    // The sub-row, made once as a copy of the entry line.
    void FillSub(const std::string& a_strText) const {
        engine::Object* parent = history ? history->parent() : nullptr;
        if (!parent) return;
        // Looking for the name first keeps a second update of the same row from adding another
        // copy.
        engine::Object* sub = parent->FindChild("HistorySub");
        if (!sub) {
            sub = engine::Object::Instantiate(*history, parent);
            sub->SetName("HistorySub");
            sub->SetLocalScale({1, 1, 1});
            sub->SetSiblingIndex(history->GetSiblingIndex() + 1);
        }
        engine::Object* subIcon = sub->FindChild("ImgIcon");
        if (HSpriteSelector* sel = subIcon ? subIcon->GetComponent<HSpriteSelector>() : nullptr)
            sel->Select(kIconCompanion);
        if (engine::Object* line = subIcon ? subIcon->FindChild("ImgLine") : nullptr) line->SetActive(true);
        // The copy is taken after the entry line was filled, so it brings that line's time and
        // level dot along; both are cleared here.
        if (engine::Text* t = LineText(sub, "TextTime")) t->SetText("");
        if (engine::Text* t = LineText(sub, "LevelMark")) t->object().SetActive(false);
        if (engine::Text* t = LineText(sub, "TextData")) t->SetText(a_strText);
    }
};

void FillTemperature(HKeyValueDataNode& a_record, const Row& a_row, int a_nTempUnit,
                     const DiaryEntryOptions& a_options) {
    const std::string& value = Field(a_record, "data_1");
    const std::optional<float> typed = ParseFloat(value);
    // A value that is no number is logged and then treated as 0 in the record's unit, so the row
    // is still written.
    if (!typed)
        engine::Log::Warning("DiaryEntryDisplay: reading " + Field(a_record, "_id") + " holds no number: '" +
                             value + "'");
    // Any unit text but "C", an empty one included, counts as Fahrenheit. The conversion serves
    // both uses below: the text in the unit asked for and the band in Celsius.
    const auto temp = AppDataFunc::TempConvertor::Create().Set(typed.value_or(0.f),
                                                               Field(a_record, "data_2") == "C" ? 0 : 1);
    const bool armpit = IntField(a_record, "data_4") == 1;
    // The label and the band have different tests: any text in data_3 makes the label armpit, but
    // only a data_4 of 1 selects ArmpitBand.
    const bool labelArmpit = !Field(a_record, "data_3").empty() || armpit;
    a_row.SetData(temp.GetTempStr(a_nTempUnit, true) + " (" +
                  Language::GetString(labelArmpit ? "armpit" : "ear") + ")");
    a_row.SetLevel(armpit ? ArmpitBand(temp.C) : EarBand(temp.C));

    HKeyValueDataNode* record = DiaryEntryDisplay::Companion(a_record, DiaryEntryDisplay::COVID_RECORD);
    HKeyValueDataNode* symptom = DiaryEntryDisplay::Companion(a_record, DiaryEntryDisplay::COVID_SYMPTOM);
    // The sub-row needs both nodes, the answer from one and the symptoms from the other; with
    // either missing it is not written.
    if (record && symptom) a_row.FillSub(CompanionSubText(*record, *symptom, a_options));
}

// a_bInParentheses matters for the cc form only: the user's unit is formatted by the options
// object in both places.
std::string DoseText(float a_fCC, const DiaryEntryOptions& a_options, bool a_bInParentheses) {
    if (a_options.dose == DiaryEntryOptions::Dose::UserUnit)
        return AppData::current().option.CreateDoseStringFromCC(a_fCC, true);
    return (a_bInParentheses ? NumberText::General(a_fCC) : NumberText::Fixed(a_fCC, 1)) + "cc";
}

void FillReducer(const HKeyValueDataNode& a_record, const Row& a_row, const DiaryEntryOptions& a_options) {
    // The stored amount is in cc for each form. Powder and tablets turn it into mg, which depends
    // on the kind, and suppositories into pills, which does not; the dose in parentheses is made
    // from the cc again.
    const float amount = FloatField(a_record, "data_2");
    const int form = IntField(a_record, "data_3");
    const int kind = IntField(a_record, "data_4");
    const char* kinds[] = {"acetaminophen_type", "ibuprofen_type", "decsybuprofen_type"};
    // Checked before anything is written, because kind indexes kinds from 1. Outside 1 to 3 the
    // row keeps the text it had.
    if (kind < 1 || kind > 3) return;

    std::string formText;
    std::string amountText;
    switch (form) {
        case 1:
            formText = Language::GetString("liquid");
            amountText = DoseText(amount, a_options, false);
            break;
        case 2:
        case 3:
            formText = Language::GetString(form == 2 ? "powdered" : "tablet");
            amountText = NumberText::General(AppDataFunc::CCtoMG(amount, kind)) + "mg (" +
                         DoseText(amount, a_options, true) + ")";
            break;
        case 4:
            formText = Language::GetString("suppository");
            amountText = NumberText::General(AppDataFunc::CCtoPILL(amount)) + Language::GetString("pill") +
                         " (" + DoseText(amount, a_options, true) + ")";
            break;
        // An unknown form still writes the drug kind and the note, without a form or an amount.
        default:
            break;
    }
    const std::string& name = Field(a_record, "data_5");
    // The name the user typed shows as typed among the row's tags.
    const std::string note = name.empty() ? std::string() : "\n * " + engine::EscapeRichText(name);
    a_row.SetData(formText + "(" + Language::GetString(kinds[kind - 1]) + ") " + amountText + note);
}

void FillResult(const HKeyValueDataNode& a_record, const Row& a_row, const DiaryEntryOptions& a_options) {
    const int subtype = IntField(a_record, "subtype");
    if (subtype != DiaryEntryDisplay::SUBTYPE_RESULT && subtype != DiaryEntryDisplay::SUBTYPE_COMPANION)
        return;
    const std::string& code = Field(a_record, "data_1");
    const std::vector<std::string_view> fields = Split(code, '_');
    // Only a companion result reads field 9 further down, so only it has to have ten fields. A
    // plain result needs just field 0, which Split guarantees.
    if (subtype == DiaryEntryDisplay::SUBTYPE_COMPANION && fields.size() < 10) {
        engine::Log::Warning("DiaryEntryDisplay: result " + Field(a_record, "_id") + " cannot be read: '" +
                             code + "'");
        a_row.SetData("NumberFormatException_history");
        a_row.SetLevel("fever_Lv_4");
        return;
    }
    const ResultText result = ResultOfCode(ParseInt(fields[0]).value_or(0));
    a_row.SetData(Language::GetString(result.text));
    a_row.SetLevel(result.colour);
    if (subtype != DiaryEntryDisplay::SUBTYPE_COMPANION || !(a_options.bEveryLocale || InKorea())) return;
    // The level stands before the first dash of the tenth field: "1-CV" gives "1", the medium
    // level.
    a_row.FillSub(LevelText(Split(fields[9], '-')[0]));
}

// Answers whether the memo's kind wrote a text.
bool FillMemo(const HKeyValueDataNode& a_record, const Row& a_row, const DiaryEntryOptions& a_options) {
    // Kinds 1 and 5 hold several ids joined by '_', kinds 3 and 4 a single one.
    const std::string& ids = Field(a_record, "data_2");
    switch (IntField(a_record, "data_1")) {
        case 1:
            a_row.SetData(NamesOf("arrSymptomText", ids));
            return true;
        case 2:
            a_row.SetData(Language::GetString("antibiotic"));
            return true;
        case 3: {
            int id = ParseInt(ids).value_or(0);
            // Ids 10 and 11 are looked up as 9 and so show its name.
            if (id == 10 || id == 11) id = 9;
            if (std::optional<std::string> name = NameOfId("arrDiagnosisText", id)) {
                a_row.SetData(*name);
                return true;
            }
            // False tells AddParentsNote that the text in the row does not belong to this memo.
            return false;
        }
        case 4:
            if (std::optional<std::string> name = NameOfId("arrMemoText", ParseInt(ids).value_or(0))) {
                a_row.SetData(*name);
                return true;
            }
            return false;
        case 5:
            // The vaccines are named only in Korea or when the options ask for every locale;
            // elsewhere one general text stands for them.
            a_row.SetData(a_options.bEveryLocale || InKorea() ? NamesOf("arrVaccinationText", ids)
                                                              : Language::GetString("vaccinated"));
            return true;
        default:
            return false;
    }
}

// The parent's own words under the memo's category, as a dose shows its note; a memo whose category wrote
// nothing shows the words alone.
void AddParentsNote(const HKeyValueDataNode& a_record, const Row& a_row, bool a_bWritten) {
    const std::string& note = Field(a_record, "memo");
    engine::Text* text = a_row.Data();
    if (note.empty() || !text) return;
    // The category is read back from the row, so FillMemo must have run before. a_bWritten keeps
    // text left from an earlier update from being taken for the category.
    const std::string category = a_bWritten ? text->text() : std::string();
    a_row.SetData(category.empty() ? note : category + "\n * " + note);
}

std::string CovidVaccinationText(const HKeyValueDataNode& a_record) {
    const int type = IntField(a_record, "type");
    if (type == 105) return Language::GetString("VIEW_TIMELINE_VACCINE_TEXT02");
    if (type == 106) return Language::GetString("VIEW_TIMELINE_VACCINE_TEXT03");
    std::string text = Language::GetString("VIEW_TIMELINE_VACCINE_TEXT01");
    const std::string& dose = Field(a_record, "data_3");
    // The search goes on behind the inserted text, so a dose that itself held "[n]" could not keep
    // the loop running.
    for (size_t at = text.find("[n]"); at != std::string::npos; at = text.find("[n]", at + dose.size()))
        text.replace(at, 3, dose);
    return text;
}

}  // namespace

DiaryEntryOptions DiaryEntryOptions::ReportDetail() {
    DiaryEntryOptions options;
    // The parent's dose unit, as the report's dose axis and the timeline give it.
    options.dose = Dose::UserUnit;
    // Lets the vaccine names and the companion's result level show outside Korea as well.
    options.bEveryLocale = true;
    return options;
}

// Builds on ReportDetail and so keeps bEveryLocale. The pointers lead to the dictionaries of
// AppDataH::current(), so the options must not be used after those are gone.
DiaryEntryOptions DiaryEntryOptions::Clinic() {
    DiaryEntryOptions options = ReportDetail();
    options.dose = Dose::Millilitres;
    options.symptomCache = &AppDataH::current().DataCache;
    options.symptomDataSets = &AppDataH::current().Data;
    return options;
}

void DiaryEntryDisplay::BindListItem(HDicMark& a_row) {
    engine::Object& root = a_row.object();
    engine::Object* date = root.FindChild("Date");
    engine::Object* history = root.FindChild("History");
    engine::Object* dateText = date ? date->FindChild("TextDate") : nullptr;
    engine::Object* icon = history ? history->FindChild("ImgIcon") : nullptr;
    if (!date || !history)
        engine::Log::Error("DiaryEntryDisplay: row " + root.Path() + " lacks Date or History");
    // Row and DateHeaders look these up by exact key and Ref type, so a change here has to be made
    // there too. The keys are set even for a missing widget, with an empty Ref.
    a_row.Params.SetObject("tranDate", engine::Ref<engine::RectTransform>(
                                           date ? date->GetComponent<engine::RectTransform>() : nullptr));
    a_row.Params.SetObject("TextDate", TextRef(dateText ? dateText->GetComponent<engine::Text>() : nullptr));
    a_row.Params.SetObject("TranHistory",
                           engine::Ref<engine::RectTransform>(
                               history ? history->GetComponent<engine::RectTransform>() : nullptr));
    a_row.Params.SetObject(
        "SelIcon", engine::Ref<HSpriteSelector>(icon ? icon->GetComponent<HSpriteSelector>() : nullptr));
    // The header starts hidden; DateHeaders shows the needed ones once the date texts are filled.
    if (date) date->SetActive(false);
    if (history) history->SetActive(true);
}

// Needs exactly ten fields with "CV" somewhere in the last; any other code is a plain result.
int DiaryEntryDisplay::ResultSubtype(const std::string& a_strCode) {
    const std::vector<std::string_view> fields = Split(a_strCode, '_');
    return fields.size() == 10 && fields[9].find("CV") != std::string_view::npos ? SUBTYPE_COMPANION
                                                                                 : SUBTYPE_RESULT;
}

// A node set by AttachCompanion wins over a child of the same name, and an attached null falls
// back to the child. The pointer carries no ownership.
HKeyValueDataNode* DiaryEntryDisplay::Companion(HKeyValueDataNode& a_record, const char* a_szName) {
    if (const auto* node = a_record.Params().TryGet<HKeyValueDataNode::Ptr>(a_szName))
        if (*node) return node->get();
    return a_record.FindChild(a_szName);
}

void DiaryEntryDisplay::AttachCompanion(HKeyValueDataNode& a_record, const char* a_szName,
                                        HKeyValueDataNode::Ptr a_node) {
    a_record.Params().SetObject(a_szName, std::move(a_node));
}

// The result is both a sprite position and the kind UpdateListItem switches on; -1 means the
// record has none. For type 2 a missing data_1 reads as 0 and so counts as a dose.
int DiaryEntryDisplay::IconOf(const HKeyValueDataNode& a_record) {
    const int type = IntField(a_record, "type");
    const int kind = IntField(a_record, "data_1");
    switch (type) {
        case 1:
            return kIconTemp;
        case 2:
            return kind == 0 ? kIconReducer : kind == 1 ? 2 : -1;
        case 3:
            return kIconResult;
        case 4: {
            // Indexed by the memo kind less 1, so kind 2 gives icon 3 and kind 4 gives icon 7.
            // These numbers are the ones that reach FillMemo.
            constexpr int icons[] = {4, 3, 5, 7, 6};
            return kind >= 1 && kind <= 5 ? icons[kind - 1] : -1;
        }
        case 101:
            return kIconCompanion;
        case 104:
        case 105:
        case 106:
            return 10;
        default:
            return -1;
    }
}

void DiaryEntryDisplay::UpdateListItem(HKeyValueDataNode& a_record, HDicMark& a_row, int a_nTempUnit,
                                       const DiaryEntryOptions& a_options) {
    const Row row(a_row);
    // An unreadable date leaves the stamp empty, which clears the date and time texts instead of
    // keeping those the row had.
    const std::optional<DateTime> date = HString::TryParseDateTime(Field(a_record, "date"));
    const std::string stamp = date ? HString::ToDateTimeToA(*date) : std::string();
    if (row.date) row.date->SetText(stamp.substr(0, std::min<size_t>(10, stamp.size())));
    // The time is the five characters from position 11. The length is tested because substr throws
    // when its start lies past the end.
    if (engine::Text* time = row.LineText(row.history, "TextTime"))
        time->SetText(stamp.size() >= 16 ? stamp.substr(11, 5) : "");

    const int icon = IconOf(a_record);
    if (icon >= 0) row.SelectIcon(icon);
    switch (icon) {
        case kIconTemp:
            FillTemperature(a_record, row, a_nTempUnit, a_options);
            break;
        case kIconReducer:
            FillReducer(a_record, row, a_options);
            break;
        case 2:
            row.SetData(Language::GetString("msg_etc_remedy"));
            break;
        case kIconResult:
            FillResult(a_record, row, a_options);
            break;
        case kIconCompanion:
            row.SetData(IntField(a_record, "data_1") == 1 ? CompanionAnswer(a_record)
                                                          : Language::GetString("covid_text2"));
            break;
        case 10:
            row.SetData(CovidVaccinationText(a_record));
            break;
        case -1:
            break;
        // Icons 3 to 7, the memo kinds, end here. FillMemo is an argument of the call, so it has
        // written the category before AddParentsNote reads it.
        default:
            AddParentsNote(a_record, row, FillMemo(a_record, row, a_options));
            break;
    }
    // Without an icon of its own the record left the selector unchanged, so the category follows
    // the icon still on screen, or 0 when there is no selector.
    const int shown = icon >= 0 ? icon : (row.icon ? row.icon->SelectorIndex : 0);
    a_row.Params.SetInt("Type", CategoryOfIcon(shown));
}

}  // namespace vesko
