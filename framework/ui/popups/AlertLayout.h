#pragma once

#include <functional>
#include <string>
#include <vector>

#include "framework/core/data/HParams.h"
#include "platform/engine/Math.h"

namespace vesko {

class HDicObject;
class ScrollRectFaster;

namespace engine {
class RectTransform;
}

// The part of the two alert scripts that is the same for both: what they read from their bag and how they
// lay their template out and wire its buttons.
namespace alert {

// The keys of an alert's bag; a missing key reads as empty text, 0, false or none.
struct Bag {
    std::string title;
    std::string message;
    std::string posBtnText;
    std::string negBtnText;
    bool useClose = false;
    int textAlignment = 0;
    bool isScrollAlert = false;
    bool vertical = false;
    std::vector<std::string> vButtons;
    std::vector<engine::Color> vButtonColors;
    std::vector<engine::Color> vButtonTextColors;
    float lineSpacingMessage = 0;
    int iconIndex = 0;
    bool iconSetNativeSize = false;

    // "ButtonType" may hold either alert's ButtonType or its number.
    static Bag Read(const HParams& a_params);
};

// Whether the bag asks for the stacked buttons: either alert's Vertical, or 1.
bool IsVertical(const HParams& a_params);

struct Layout {
    ScrollRectFaster* scrollRect = nullptr;
    engine::RectTransform* layout = nullptr;
};
// Indexes the script's widgets and shows the bag in them. The second alert also sets the message's line
// spacing, the icon, the stacked buttons' label colours and the separator line.
Layout LayOut(HDicObject& a_script, const Bag& a_bag, bool a_bSecondAlert);

// Connects "BtnCancel", "BtnOK", "BtnClose" and "BtnV01" to "BtnV05" to the answer with the codes 1, 0, 2
// and 3 to 7; a_answer may be called after the script is gone and must check.
void Connect(HDicObject& a_script, std::function<void(int a_nCode)> a_answer);

}  // namespace alert

}  // namespace vesko
