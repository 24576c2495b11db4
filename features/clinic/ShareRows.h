#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "framework/core/data/DateTime.h"
#include "framework/core/data/HKeyValueDataNode.h"
#include "framework/core/storage/SqliteDatabase.h"
#include "platform/engine/Task.h"

namespace vesko {

class DBFeverH;

// What the clinic viewer reads of the share table: the statements (outside input only ever bound), the
// confirmation of a search on decoded values, the fields copied out of "share_data", the patients' age text
// and the capture's file name.
class ShareRows {
public:
    static constexpr int kPageSize = 100;
    // Table rows a statement reads while a search confirms rows.
    static constexpr int kSearchChunk = 1000;

    struct Query {
        std::string condition;
        SqlParams values;
    };
    // The clinic's rows: its encoded id between encoded separators inside "%2C" + hpids + "%2C", so that
    // "A100" never matches a list holding only "A1000". With a search text, a pre-filter on the encoded
    // columns that finds the escaped text only outside the columns' escapes (a search for "2C" does not
    // select every stored ","); it may still over-select (an id "0100" selects child 100), so Matches
    // confirms each row.
    static Query Patients(const std::string& a_strClinicID, const std::string& a_strSearch);
    // One child's rows of the clinic.
    static Query Reports(const std::string& a_strClinicID, int64_t a_nBabyID);
    static std::string Order(int a_nOffset, int a_nCount);

    // Whether the decoded row answers the search: the child id equal to the text when the text is ASCII
    // digits only, or the name or the birthday holding it. An empty search matches every row.
    static bool Matches(const HKeyValueDataNode& a_row, const std::string& a_strSearch);
    // Copies "baby_photo_url", "start_date", "end_date", "report_title" and "json_data_url" out of the row's
    // "share_data" into the row; a "share_data" that is not a JSON object gives empty texts (logged).
    static void CopyShareData(HKeyValueDataNode& a_row);

    struct Page {
        std::vector<HKeyValueDataNode::Ptr> rows;  // newest "update_date" first
        int scanned = 0;                           // table rows read past, confirmed or not
        bool bEnd = false;                         // nothing more after these
    };
    // Up to kPageSize confirmed rows of the query from the offset (in table rows), read on a worker a
    // statement of kPageSize rows at a time.
    static engine::Task<Page> ReadPageAsync(std::shared_ptr<DBFeverH> a_db, Query a_query, int a_nOffset,
                                            std::string a_strSearch);

    // "baby_born_to_day" below 30 days, "baby_born_to_month" up to 60 months, else "user_age_n"; "" for a
    // birthday that does not read.
    static std::string PatientAgeText(const std::string& a_strBirthday, const DateTime& a_dtNow);

    // yyyyMMddHHmmss_id_name_birthday.jpg: the name keeps ASCII letters, digits and Hangul syllables; the
    // birthday stays only when it is digits and "-", else it is cleaned the same way, so that server data
    // never puts a separator or ".." into the path.
    static std::string CaptureFileName(const DateTime& a_dtNow, const std::string& a_strBabyID,
                                       const std::string& a_strBabyName, const std::string& a_strBirthday);
    static std::string Stamp(const DateTime& a_dt);  // yyyyMMddHHmmss
};

}  // namespace vesko
