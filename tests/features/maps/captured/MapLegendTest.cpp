// Each coloured map says what its colours mean: a legend under the map with one swatch per band, in the
// band's own colour or picture, and a title from the string tables.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/core/model/AppData.h"
#include "features/maps/dust/MarkerDust.h"
#include "features/maps/dust/ViewMapDust.h"
#include "features/maps/fevermap/MarkerFever.h"
#include "features/maps/fevermap/ViewMapFever.h"
#include "framework/core/text/Language.h"
#include "framework/ui/widgets/HDicMark.h"
#include "platform/engine/Object.h"
#include "platform/engine/ui/Canvas.h"
#include "platform/engine/ui/Image.h"
#include "platform/engine/ui/RectTransform.h"
#include "platform/engine/ui/Text.h"
#include "tests/features/maps/captured/CapturedMapFixture.h"

using namespace vesko;
using vesko::test::CapturedMapFixture;

namespace {

// Reads a legend back from the built screen, so that each test can compare it with the marker that
// draws the same bands on the map.
class MapLegendTest : public CapturedMapFixture {
protected:
    struct Box {
        float bottom, top;
    };
    // The layout is brought up to date first, otherwise the corners could be those of an earlier
    // frame. Corners run from the lower left clockwise, so c[0] gives the bottom and c[2], the
    // upper right, gives the top.
    static Box BoxOf(const engine::Object& a_object) {
        engine::Canvas::ForceUpdateCanvases();
        engine::Vec3 c[4];
        engine::RectTransform::Of(a_object)->GetWorldCorners(c);
        return {c[0].y, c[2].y};
    }
    // The legend's swatches, and the checks every legend shares: below the map, a title that is a text.
    static std::vector<engine::Image*> Swatches(HDicObject& a_view, const std::string& a_strTitle) {
        std::vector<engine::Image*> out;
        HDicMark* legend = a_view.DicMarks["Legend"];
        HDicMark* frame = a_view.DicMarks["_MapFrame"];
        // The empty list returned here also fails the callers' size check, so they stop before
        // indexing swatches.
        if (!legend || !frame) {
            ADD_FAILURE() << "no legend or map frame";
            return out;
        }
        EXPECT_TRUE(legend->object().activeInHierarchy());
        // World y grows upwards: the frame's lower edge may touch the legend's upper edge but not
        // lie below it.
        EXPECT_GE(BoxOf(frame->object()).bottom, BoxOf(legend->object()).top) << "the map leaves it free";
        engine::Object* title = legend->object().FindChild("TextLegend");
        EXPECT_TRUE(title && title->GetComponent<engine::Text>()->text() == a_strTitle);
        // An empty expected title would match an empty text above, so it is refused separately.
        EXPECT_FALSE(a_strTitle.empty());
        engine::Object* bands = legend->object().FindChild("Bands");
        // Without a Bands object the loop does not run and the list stays empty. A band without a
        // swatch still adds a null, which keeps index i on band i for the callers.
        for (size_t i = 0; bands && i < bands->childCount(); ++i) {
            engine::Object* swatch = bands->GetChild(i)->FindChild("Swatch");
            engine::Object* label = bands->GetChild(i)->FindChild("Label");
            EXPECT_TRUE(label && !label->GetComponent<engine::Text>()->text().empty()) << i;
            out.push_back(swatch ? swatch->GetComponent<engine::Image>() : nullptr);
        }
        return out;
    }
};

}  // namespace

// The expected shades come from the marker itself, not from a list in the test, so legend and
// markers have to agree even after the palette changes.
TEST_F(MapLegendTest, TheAirQualityMapNamesTheIndexOfEachShade) {
    ViewMapDust* view = OpenDust();
    ASSERT_NE(view, nullptr);
    const MarkerDust* marker = view->_MarkerDust.Get();
    ASSERT_NE(marker, nullptr);
    const std::vector<engine::Image*> swatches = Swatches(*view, Language::GetString("map_dust_legend"));
    ASSERT_EQ(swatches.size(), marker->ColorBG.size()) << "one swatch per shade";
    for (size_t i = 0; i < swatches.size(); ++i) {
        ASSERT_NE(swatches[i], nullptr);
        // Compared in 8 bits per channel, so that float differences too small to reach the screen
        // do not count.
        EXPECT_EQ(engine::ToColor32(swatches[i]->color()), engine::ToColor32(marker->ColorBG[i])) << i;
    }
}

TEST_F(MapLegendTest, TheFeverMapNamesTheTemperatureOfEachMarkerPicture) {
    ViewMapFever* view = Push<ViewMapFever>("ViewMapFever");
    ASSERT_NE(view, nullptr);
    ui.StepFrames(3);
    const MarkerFever* marker = view->_MarkerFever.Get();
    ASSERT_NE(marker, nullptr);
    const std::vector<engine::Image*> swatches = Swatches(*view, ViewMapFever::LegendTitle());
    // The title names the circle around the user too, with the radius the map draws.
    EXPECT_NE(ViewMapFever::LegendTitle().find("2"), std::string::npos) << ViewMapFever::LegendTitle();
    // A placeholder still in the title would mean that the radius was not filled in.
    EXPECT_EQ(ViewMapFever::LegendTitle().find("[km]"), std::string::npos);
    ASSERT_EQ(swatches.size(), static_cast<size_t>(MarkerFever::kBands)) << "one swatch per band";
    ASSERT_EQ(marker->SourceSprites.size(), swatches.size());
    for (size_t i = 0; i < swatches.size(); ++i) {
        ASSERT_NE(swatches[i], nullptr);
        // Checked before the comparison, since two missing pictures would count as equal.
        ASSERT_NE(marker->SpriteAt(static_cast<int>(i)), nullptr) << i;
        EXPECT_EQ(swatches[i]->sprite(), marker->SpriteAt(static_cast<int>(i)))
            << i << ": the band's own picture";
    }
}

// The legend speaks the parent's temperature unit: its title names the unit and each band where it begins.
TEST_F(MapLegendTest, TheFeverLegendFollowsTheUsersTemperatureUnit) {
    struct Case {
        int unit;
        const char* sign;
        std::vector<std::string> labels;
    };
    // Both cases describe the same limits: 37.5 ℃ is 37.5 * 9 / 5 + 32 = 99.5 ℉, and 35.5 ℃ is
    // 95.9 ℉. The first band has no lower limit, so its label gives the upper one, the value at
    // which the second band begins.
    const Case cases[] = {
        {0, "℃", {"< 35.5", "35.5 ~", "37.5 ~", "38.0 ~", "39.0 ~"}},
        {1, "℉", {"< 95.9", "95.9 ~", "99.5 ~", "100.4 ~", "102.2 ~"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.sign);
        // The unit is set before the push, so that the screen of this case is built with it.
        AppData::current().option.SetUnitTemp(c.unit);
        ViewMapFever* view = Push<ViewMapFever>("ViewMapFever");
        ASSERT_NE(view, nullptr);
        ui.StepFrames(3);
        engine::Object* legend = &view->DicMarks["Legend"]->object();
        const std::string title = legend->FindChild("TextLegend")->GetComponent<engine::Text>()->text();
        EXPECT_NE(title.find(c.sign), std::string::npos) << title;
        // The other unit's sign must be absent too, or a title naming both would pass.
        EXPECT_EQ(title.find(c.unit == 1 ? "℃" : "℉"), std::string::npos) << title;
        EXPECT_EQ(title.find("[unit]"), std::string::npos) << title;
        std::vector<std::string> labels;
        for (int i = 0; i < MarkerFever::kBands; ++i)
            labels.push_back(legend->Find("Bands/Band" + std::to_string(i) + "/Label")
                                 ->GetComponent<engine::Text>()
                                 ->text());
        EXPECT_EQ(labels, c.labels);
        // The screen is closed before the next case, whose push then has to build its legend anew
        // for the other unit.
        nav->PopView(true);
        ui.StepFrames(3);
    }
}
