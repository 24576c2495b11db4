#pragma once

#include <random>
#include <string>

#include "framework/core/data/DateTime.h"
#include "framework/core/data/HKeyValueData.h"

namespace vesko {

// The house-ad list split by use. Start and quit ads are kept in list order; banner ads go under "T" + kind,
// then under their group ("is_group" when above 0, else the ad's own "_id"), groups in order of first
// appearance and ads in list order. "T1", "T11" and "T12" exist even when empty.
struct AdLists {
    HKeyValueData banner;
    HKeyValueData start;
    HKeyValueData quit;

    static constexpr int kQuitType = 2;
    static constexpr int kStartType = 3;

    // Entries without "_id", or whose "ad_type" is no whole number, are skipped (one log line in all).
    static AdLists Build(HKeyValueData& a_adList);

    // The group key of an entry, "" when it has no readable "_id".
    static std::string GroupKey(HKeyValueDataNode& a_entry);

    // Shuffles the children of the node with the generator.
    static void Shuffle(HKeyValueDataNode& a_node, std::mt19937& a_random);

    // Shuffles the groups of the banner kind, then drops each group whose first ad's "view_date_end" lies
    // before a_now (a missing or unreadable value counts as past) and shuffles the ads of the rest.
    static void ShuffleAndExpire(HKeyValueDataNode& a_groups, const DateTime& a_now, std::mt19937& a_random);
};

}  // namespace vesko
