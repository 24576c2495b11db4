#pragma once

#include "platform/engine/Engine.h"
#include "platform/engine/Object.h"

namespace vesko::test::ui {

// The packaged start scene holds the application controller, which at creation makes itself a root of its
// own. A framework test that builds the scene takes it out again before the first frame, so that its start
// (the launch call, the first screens) never runs and the hooks it installed are put back.
inline void WithoutTheApplication(engine::Engine& a_engine) {
    if (engine::Object* controller = a_engine.Find("AppManager", true)) engine::Object::Destroy(controller);
}

}  // namespace vesko::test::ui
