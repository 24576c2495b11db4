#pragma once

#include "platform/engine/Engine.h"
#include "platform/engine/Object.h"

namespace vesko::test::ui {

// The packaged start scene holds the application controller and the push wrapper, which at creation make
// themselves roots of their own. A framework test that builds the scene takes them out again before the first
// frame, so that their start (the launch call, the device update, the first screens) never runs and the hooks
// the controller installed are put back.
inline void WithoutTheApplication(engine::Engine& a_engine) {
    for (const char* name : {"AppManager", "FirebaseManager"})
        if (engine::Object* root = a_engine.Find(name, true)) engine::Object::Destroy(root);
}

}  // namespace vesko::test::ui
