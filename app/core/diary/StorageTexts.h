#pragma once

#include <string>

#include "platform/engine/StoreFiles.h"

namespace vesko {

class DBFever;

// What the parent reads about a storage failure: its kind (full, read-only, damaged) and what to do about
// it; the common "try again shortly" for any other failure.
std::string StoreFailureText(engine::StoreFailure a_kind);
// The notice of the diary's last open (damaged and renewed, or unusable), answered once; "" for none.
std::string TakeDiaryOpenNoticeText(DBFever& a_db);

}  // namespace vesko
