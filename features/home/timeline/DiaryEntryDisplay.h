#pragma once

#include <string>

#include "framework/core/data/HKeyValueDataNode.h"

namespace vesko {

class HDicMark;
class HKeyValueDataDic;

// What a list of diary entries chooses about its rows. The timeline takes the phone defaults; the report
// detail and the clinic pane start from their own.
struct DiaryEntryOptions {
    enum class Dose {
        UserUnit,     // the dose in the user's dose unit with its unit name
        Millilitres,  // always millilitres followed by "cc"
    };
    Dose dose = Dose::UserUnit;
    // The companion-mode level line and the vaccination names in every locale, not only in "kr".
    bool bEveryLocale = false;
    // The companion symptom list: the cache tree "COVID19_SYMPTOM_LIST" of this cache, filled on first use
    // from the data set "COVID19" of these sets. None: the phone model's.
    HKeyValueDataDic* symptomCache = nullptr;
    HKeyValueDataDic* symptomDataSets = nullptr;

    static DiaryEntryOptions Phone() { return {}; }
    // The parent's report detail: doses in the parent's dose unit, names in every locale.
    static DiaryEntryOptions ReportDetail();
    // The clinic pane: as the report detail with doses in millilitres, over the clinic model's symptom
    // list.
    static DiaryEntryOptions Clinic();
};

// Turns one diary record into one list row: date header text, time, icon, entry text and colour, the
// companion sub-row, and the filter category written to the row's "Type". Keeps no state: every list calls it
// when it creates a row and again after the record was edited in place. Main thread.
class DiaryEntryDisplay {
public:
    // The companion records of a reading, kept on the record node.
    static constexpr const char* COVID_RECORD = "covid_record";
    static constexpr const char* COVID_SYMPTOM = "covid_symptom";
    // The result subtypes.
    static constexpr int SUBTYPE_RESULT = 3;
    static constexpr int SUBTYPE_COMPANION = 100;

    // Finds the row's "Date" (and "TextDate"), "History" (and its "ImgIcon"), keeps them in the row's bag
    // ("tranDate", "TextDate", "TranHistory", "SelIcon"), hides the header and shows the entry line.
    static void BindListItem(HDicMark& a_row);
    // Fills the bound row from the record in the temperature unit (0 Celsius, 1 Fahrenheit).
    static void UpdateListItem(HKeyValueDataNode& a_record, HDicMark& a_row, int a_nTempUnit,
                               const DiaryEntryOptions& a_options = DiaryEntryOptions::Phone());

    // A result's "subtype": 100 for a companion-mode result (ten "_" fields, the tenth holding "CV"), else 3.
    static int ResultSubtype(const std::string& a_strCode);
    // The companion record attached to a reading: the named parameter, else the child node of that name.
    static HKeyValueDataNode* Companion(HKeyValueDataNode& a_record, const char* a_szName);
    static void AttachCompanion(HKeyValueDataNode& a_record, const char* a_szName,
                                HKeyValueDataNode::Ptr a_node);
    // The row kind's icon (0 to 10) for the record; -1 for a record of no row kind.
    static int IconOf(const HKeyValueDataNode& a_record);
    // The filter category of an icon index.
    static int CategoryOfIcon(int a_nIcon) { return a_nIcon > 8 ? a_nIcon - 1 : a_nIcon; }
};

}  // namespace vesko
