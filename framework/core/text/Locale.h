#pragma once

#include <memory>
#include <string>

#include "platform/engine/Component.h"
#include "platform/engine/FrameTask.h"
#include "platform/engine/Registry.h"

namespace vesko {

// Learns the device's locale from the phone (through the application hooks) when it is created and every
// time the application resumes, and has the string tables follow it. Placed in the start scene.
class Locale : public engine::Component {
public:
    // The device's locale code as last reported, in lower case; "us" until the phone has answered.
    static const std::string& current();
    // "kr" when the device's locale is "kr", else "us".
    static std::string currentValid();

    // Starts the refresh and returns at once; an empty answer changes nothing.
    void UpdateLocale();

    // Frame tasks start once the component is enabled, which Awake precedes.
    void Start() override { UpdateLocale(); }
    void OnApplicationPause(bool a_bPaused) override {
        if (!a_bPaused) UpdateLocale();
    }

    static void ResetForTests();
    // The locale as if the phone had reported it (benchmarks without a phone).
    static void SetForTests(std::string a_strLocale);

private:
    engine::FrameTask Refresh();
};
VESKO_COMPONENT(Locale);

}  // namespace vesko
