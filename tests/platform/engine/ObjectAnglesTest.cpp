#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "platform/engine/Object.h"
#include "tests/support/TestEngine.h"

using namespace vesko::engine;

// Angles read back in 0..360 whatever was set: those already in range come back as they are, the others
// wrapped, on each axis alone. The edges of the range are where a short road for angles in range goes wrong.
TEST(ObjectAnglesTest, AnglesReadBackWrappedIntoOneTurn) {
    vesko::test::TestEngine te;
    Object* o = Object::Create("Turned");
    struct Case {
        float set, read;
    };
    const std::vector<Case> cases{{0, 0},          {90, 90},       {359.5f, 359.5f}, {360, 0},
                                  {720, 0},        {450, 90},      {-90, 270},       {-360, 0},
                                  {-0.5f, 359.5f}, {1e-6f, 1e-6f}, {-725, 355}};
    for (const Case& c : cases) {
        o->SetLocalEulerAngles({c.set, 0, 0});
        EXPECT_FLOAT_EQ(o->localEulerAngles().x, c.read) << "x " << c.set;
        o->SetLocalEulerAngles({0, c.set, 0});
        EXPECT_FLOAT_EQ(o->localEulerAngles().y, c.read) << "y " << c.set;
        o->SetLocalEulerAngles({10, 20, c.set});
        const Vec3 read = o->localEulerAngles();
        EXPECT_FLOAT_EQ(read.z, c.read) << "z " << c.set;
        EXPECT_FLOAT_EQ(read.x, 10) << "z " << c.set;
        EXPECT_FLOAT_EQ(read.y, 20) << "z " << c.set;
        EXPECT_GE(read.z, 0) << c.set;
        EXPECT_LT(read.z, 360) << c.set;
    }
    o->SetLocalEulerAngles({0, 0, std::nanf("")});
    EXPECT_TRUE(std::isnan(o->localEulerAngles().z)) << "no angle is made up for what is not a number";
}
