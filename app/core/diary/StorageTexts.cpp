/*
 * Maps storage failures and the diary's open notice to translated texts through language keys. An
 * unusable diary reuses the failure texts, so both paths word the same problem alike.
 */
#include "app/core/diary/StorageTexts.h"

#include "app/core/diary/DBFever.h"
#include "framework/core/text/Language.h"

namespace vesko {

std::string StoreFailureText(engine::StoreFailure a_kind) {
    switch (a_kind) {
        case engine::StoreFailure::Full:
            return Language::GetString("storage_full");
        case engine::StoreFailure::ReadOnly:
            return Language::GetString("storage_read_only");
        case engine::StoreFailure::Damaged:
            return Language::GetString("storage_damaged");
        default:
            return Language::GetString("COMMON_ERROR_ALERT_ERROR");
    }
}

std::string TakeDiaryOpenNoticeText(DBFever& a_db) {
    // Taking the notice uses it up, so a caller must show or keep the text it gets; a second call
    // gives "".
    switch (a_db.TakeOpenNotice()) {
        case DBFever::OpenNotice::Renewed:
            return Language::GetString("diary_damaged_carried");
        case DBFever::OpenNotice::RenewedEmpty:
            return Language::GetString("diary_damaged_new");
        case DBFever::OpenNotice::Unusable:
            // The notice only says that the open failed; the reason comes from the database's
            // recorded failure kind.
            return StoreFailureText(a_db.openFailure());
        case DBFever::OpenNotice::None:
            break;
    }
    return {};
}

}  // namespace vesko
