#pragma once

#include <string>

#include "framework/ui/widgets/HDicMark.h"

namespace vesko {

// A one-line message under a form field: hidden from its creation until shown with a text and a colour.
// Its label is the text on its object or the first one below it, its colour selector likewise.
class InlineMessage : public HDicMark {
public:
    InlineMessage() = default;
    InlineMessage(const InlineMessage& a_other) : HDicMark(a_other) {}

    // The colour of that index of its colour selector, when it has one with colours (an index outside them
    // keeps the label's colour).
    void Show(const std::string& a_text, int a_nColorSelectorIndex = 0);
    // A hexadecimal colour (RRGGBB or RRGGBBAA, "#" optional); text that is no colour keeps the label's
    // colour, and the message still shows.
    void Show(const std::string& a_text, const std::string& a_colorRgb);
    void Hide();

    void Awake() override;
};

}  // namespace vesko
