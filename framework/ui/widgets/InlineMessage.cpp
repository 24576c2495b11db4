/*
 * Shows and hides a message by activating its object. Both Show overloads write the label and its
 * colour first and activate the object last; one takes the colour from a colour selector by index,
 * the other from hexadecimal text.
 */
#include "framework/ui/widgets/InlineMessage.h"

#include "framework/core/text/HColor.h"
#include "framework/ui/widgets/HColorSelector.h"
#include "platform/engine/Log.h"
#include "platform/engine/Object.h"
#include "platform/engine/Registry.h"
#include "platform/engine/ui/Text.h"

namespace vesko {

void InlineMessage::Awake() {
    HDicMark::Awake();
    Hide();
}

void InlineMessage::Show(const std::string& a_text, int a_nColorSelectorIndex) {
    if (engine::Text* label = text()) label->SetText(a_text);
    // Without a selector, or with one that has no colours, the index is not used.
    if (HColorSelector* selector = hColorSelector(); selector && !selector->SourceColors.empty())
        selector->Select(a_nColorSelectorIndex);
    object().SetActive(true);
}

void InlineMessage::Show(const std::string& a_text, const std::string& a_colorRgb) {
    if (engine::Text* label = text()) {
        label->SetText(a_text);
        // The parse starts from the label's present colour, and its result reaches the label only
        // when it succeeds.
        HColor colour = HColor::Create().SetColor(label->color());
        if (colour.TryFromHexString(a_colorRgb))
            label->SetColor(colour.ToColor());
        else
            engine::Log::Warning("InlineMessage \"" + object().Path() + "\": \"" + a_colorRgb +
                                 "\" is no colour; the label keeps its own");
    }
    object().SetActive(true);
}

void InlineMessage::Hide() { object().SetActive(false); }

VESKO_COMPONENT(InlineMessage, .Base<HDicMark>().Method("Hide", &InlineMessage::Hide));

}  // namespace vesko
