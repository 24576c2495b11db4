#pragma once

#include <array>
#include <vector>

#include "platform/engine/Component.h"
#include "platform/engine/Ref.h"

namespace vesko {

class HAction;

// Runs editor-wired actions once, when it is created, for the conditions of the build (platform, mode) and of
// the language that hold: the action at the index of each condition that holds.
class ModeSelector : public engine::Component {
public:
    enum class IF : int {
        IF_PLATFORM_ANDROID = 0,
        IF_PLATFORM_IOS = 1,
        IF_PLATFORM_EDITOR = 2,
        IF_MODE_NORMAL = 3,
        IF_MODE_SP_IND = 4,
        IF_MODE_NOT_NORMAL = 5,
        IF_MODE_NOT_SP_IND = 6,
        IF_LANGUAGE_KO = 7,
        IF_LANGUAGE_EN = 8,
        IF_LANGUAGE_IND = 9,
        IF_LANGUAGE_VIET = 10,
        IF_LANGUAGE_JP = 11,
    };
    static constexpr size_t kPlatformAndroid = 0;
    static constexpr size_t kPlatformIOS = 1;
    static constexpr size_t kPlatformEditor = 2;

    // Values of IF (templates write the numbers).
    std::vector<int> _IF;
    std::vector<engine::Ref<HAction>> _Action;
    std::array<bool, 3> _bPlatform{};

    // A condition without an action at its index is skipped (logged once).
    void OnCheck();
    bool Holds(int a_nCondition) const;

    void Awake() override;

private:
    bool m_bMissingLogged = false;
};

}  // namespace vesko
