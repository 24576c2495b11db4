/*
 * Builds the basic pieces of an overlay: a placed rectangle, a coloured image on an existing
 * object, and a text on an object of its own. Label gets its rectangle from Box, while Fill adds
 * to an object the caller already has. Each returns what it made, so the caller can go on setting
 * it up.
 */
#pragma once

#include <string>

#include "platform/engine/Object.h"
#include "platform/engine/ui/Image.h"
#include "platform/engine/ui/RectTransform.h"
#include "platform/engine/ui/Text.h"

namespace vesko::phone::overlay {

// The few engine widgets the stand-ins' overlays are built from (they cannot use the framework's templates).

inline engine::Object* Box(const std::string& a_name, engine::Object* a_parent, engine::Vec2 a_anchorMin,
                           engine::Vec2 a_anchorMax, engine::Vec2 a_pivot, engine::Vec2 a_pos,
                           engine::Vec2 a_size) {
    engine::Object* o = engine::Object::Create(a_name, a_parent);
    engine::RectTransform::Ensure(*o)->Set(a_anchorMin, a_anchorMax, a_pivot, a_pos, a_size);
    return o;
}

inline engine::Image* Fill(engine::Object* a_object, engine::Color a_color, bool a_bBlocksTaps) {
    auto* image = a_object->AddComponent<engine::Image>();
    image->SetColor(a_color);
    image->SetRaycastTarget(a_bBlocksTaps);
    return image;
}

inline engine::Text* Label(const std::string& a_name, engine::Object* a_parent, engine::Vec2 a_anchorMin,
                           engine::Vec2 a_anchorMax, engine::Vec2 a_pos, engine::Vec2 a_size, int a_nFontSize,
                           engine::Text::FontStyle a_style, engine::TextAnchor a_alignment,
                           engine::Color a_color, const std::string& a_strText = {}) {
    // The pivot is fixed at the centre, so a_pos places the middle of the label.
    engine::Object* o = Box(a_name, a_parent, a_anchorMin, a_anchorMax, {0.5f, 0.5f}, a_pos, a_size);
    auto* text = o->AddComponent<engine::Text>();
    text->SetFontSize(a_nFontSize);
    text->SetFontStyle(a_style);
    text->SetAlignment(a_alignment);
    text->SetColor(a_color);
    // The text takes no taps itself, so they can reach the graphic beneath it.
    text->SetRaycastTarget(false);
    if (!a_strText.empty()) text->SetText(a_strText);
    return text;
}

}  // namespace vesko::phone::overlay
