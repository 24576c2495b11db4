/*
 * Checks that an HDontDestroy component on a child carries the whole tree, root included, through
 * a scene load, while an object without one is destroyed.
 */
#include <gtest/gtest.h>

#include "framework/core/scene/HDontDestroy.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Object.h"
#include "tests/support/TestEngine.h"

using namespace vesko;
using engine::Object;
using engine::Ref;

TEST(HDontDestroyTest, KeepsTheWholeTreeOfItsObjectAcrossSceneLoads) {
    test::TestEngine te;
    te.engine().RegisterScene("Next", [](engine::Engine&) { Object::Create("Fresh"); });
    Object* keeper = Object::Create("Keeper");
    Object::Create("Child", keeper)->AddComponent<HDontDestroy>();
    // A Ref tests false once its object is destroyed, so it can be asked after the load.
    Ref<Object> kept(keeper);
    Ref<Object> plain(Object::Create("Plain"));
    te.StepFrame();
    te.engine().LoadSceneNow("Next");
    EXPECT_TRUE(kept) << "the root of the component's tree survives";
    EXPECT_NE(te.engine().Find("Keeper/Child"), nullptr);
    EXPECT_FALSE(plain);
    EXPECT_NE(te.engine().Find("Fresh"), nullptr);
}
