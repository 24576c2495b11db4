/*
 * Checks how the two comma-separated lists of a report, clinic ids in data_5 and names in data_6,
 * are read as pairs, changed and written back. An id and its name belong together by position
 * alone, so the cases turn on lists of unequal length, empty entries and repeated ids.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "features/report/ReportClinics.h"

using namespace vesko;

namespace {

using List = std::vector<std::string>;

ReportClinics Of(const std::string& a_strIds, const std::string& a_strNames) {
    HKeyValueDataNode::Ptr report = HKeyValueDataNode::Create();
    report->SetChild("data_5", a_strIds);
    report->SetChild("data_6", a_strNames);
    return ReportClinics::Of(*report);
}

TEST(ReportClinicsTest, SplitsTheTwoListsAndNeverReadsPastTheShorter) {
    struct Case {
        const char* ids;
        const char* names;
        List idList;
        List nameAt;  // NameAt(0 .. ids)
    };
    // The ids decide the count: a missing name reads as empty, and a surplus name is not reached.
    // An empty text gives no entry, but an empty piece between commas is one, so "H1,,H3" has
    // three.
    const Case cases[] = {
        {"", "", {}, {}},
        {"H1", "North", {"H1"}, {"North"}},
        {"H1,H2,H3", "North,South,East", {"H1", "H2", "H3"}, {"North", "South", "East"}},
        {"H1,H2", "North", {"H1", "H2"}, {"North", ""}},
        {"H1", "North,South", {"H1"}, {"North"}},
        {"H1,,H3", "a,,c", {"H1", "", "H3"}, {"a", "", "c"}},
    };
    for (const Case& c : cases) {
        const ReportClinics clinics = Of(c.ids, c.names);
        EXPECT_EQ(clinics.Ids(), c.idList) << c.ids;
        EXPECT_EQ(clinics.Count(), static_cast<int>(c.idList.size())) << c.ids;
        List names;
        for (int i = 0; i < clinics.Count(); ++i) names.push_back(clinics.NameAt(i));
        EXPECT_EQ(names, c.nameAt) << c.ids;
        EXPECT_EQ(clinics.NameAt(clinics.Count() + 5), "") << c.ids;
        EXPECT_EQ(clinics.NameAt(-1), "") << c.ids;
    }
    // Here the fields are absent altogether, not just empty.
    HKeyValueDataNode::Ptr never = HKeyValueDataNode::Create();
    EXPECT_TRUE(ReportClinics::Of(*never).Empty()) << "a report never shared";
}

TEST(ReportClinicsTest, AppendsOnlyWhatIsAbsentAndRemovesEveryPositionOfAnId) {
    ReportClinics clinics = Of("H1,H2", "North,South");
    EXPECT_TRUE(clinics.Contains("H2"));
    // "H" is the beginning of both ids, so whole entries must be compared, not parts of the joined
    // text.
    EXPECT_FALSE(clinics.Contains("H"));
    EXPECT_FALSE(clinics.Append("H2", "Other")) << "already there";
    EXPECT_TRUE(clinics.Append("H3", "East"));
    EXPECT_EQ(clinics.JoinedIds(), "H1,H2,H3");
    EXPECT_EQ(clinics.JoinedNames(), "North,South,East");

    ReportClinics twice = Of("H1,H2,H1", "North,South,North again");
    // The result is the number of positions removed, here 0 and 2, and the names at those
    // positions go too.
    EXPECT_EQ(twice.Remove("H1"), 2);
    EXPECT_EQ(twice.JoinedIds(), "H2");
    EXPECT_EQ(twice.JoinedNames(), "South");
    EXPECT_EQ(twice.Remove("H9"), 0);
    EXPECT_EQ(twice.Remove("H2"), 1);
    EXPECT_TRUE(twice.Empty());
    EXPECT_EQ(twice.JoinedIds(), "");

    // A name list shorter than its ids: the removal takes a name only where there is one, and an appended
    // clinic's name lands beside its id.
    ReportClinics shorter = Of("H1,H2,H3", "North");
    EXPECT_EQ(shorter.Remove("H3"), 1);
    EXPECT_EQ(shorter.JoinedNames(), "North");
    // Two ids but only one name are left at this point. The name for index 2 needs an empty one at
    // index 1 before it, which gives "North,,West" when written.
    EXPECT_TRUE(shorter.Append("H4", "West"));
    EXPECT_EQ(shorter.JoinedIds(), "H1,H2,H4");
    EXPECT_EQ(shorter.NameAt(2), "West");

    HKeyValueDataNode::Ptr report = HKeyValueDataNode::Create();
    report->SetChild("data_4", "http://files/Exported/a.dat");
    shorter.WriteTo(*report);
    EXPECT_EQ(report->FindChild("data_5")->Value(), "H1,H2,H4");
    EXPECT_EQ(report->FindChild("data_6")->Value(), "North,,West");
    EXPECT_EQ(report->FindChild("data_4")->Value(), "http://files/Exported/a.dat")
        << "the file address stays";
}

}  // namespace
