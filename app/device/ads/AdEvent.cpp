/*
 * Builds the record that AdManager::AddAdEvent queues for a seen or clicked house ad, combining
 * the ad, the user and the selected child's gender and age at the given time.
 */
#include "app/device/ads/AdEvent.h"

#include <optional>

#include "framework/core/data/HString.h"

namespace vesko {

int AdEvent::AgeOfMoon(const std::string& a_strBirthday, const DateTime& a_now) {
    const std::optional<DateTime> birthday = HString::TryParseDateTime(a_strBirthday);
    // An unreadable birthday gives the same age as having no child at all.
    if (!birthday) return 1;
    const double days =
        static_cast<double>(a_now.ToLocalMilliseconds() - birthday->ToLocalMilliseconds()) / 86'400'000.0;
    // The cast cuts the fraction before 1 is added: 75 days give 2.5, cut to 2, so the age is 3;
    // 10 days give 1.
    return static_cast<int>(days / 30.0) + 1;
}

HKeyValueData AdEvent::Build(int a_nAdID, Type a_type, int a_nUserNo, HKeyValueDataNode* a_child,
                             const DateTime& a_now) {
    int gender = 0;
    int age = 1;
    if (a_child) {
        if (HKeyValueDataNode* g = a_child->FindChild("gender")) gender = HString::ToAtoi(g->Value());
        if (HKeyValueDataNode* b = a_child->FindChild("birthday")) age = AgeOfMoon(b->Value(), a_now);
    }
    HKeyValueData event;
    event.SetChild("ad_id", HString::ToItoa(a_nAdID));
    event.SetChild("type", HString::ToItoa(static_cast<int>(a_type)));
    event.SetChild("user_sn", HString::ToItoa(a_nUserNo));
    event.SetChild("gender", HString::ToItoa(gender));
    event.SetChild("age_of_moon", HString::ToItoa(age));
    event.SetChild("date", HString::ToDateTimeToA(a_now));
    return event;
}

}  // namespace vesko
