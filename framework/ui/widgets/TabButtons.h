#pragma once

#include <vector>

#include "platform/engine/Math.h"
#include "platform/engine/Ref.h"

namespace vesko {

namespace engine {
class Button;
}  // namespace engine

// The look of a row of tab buttons (the notices, the articles, the finders, the chart's day tabs): the chosen
// tab white with black texts and not interactable; every other light blue with dark blue texts.
namespace tab_buttons {

// #B4D6F0 and #1A4C7A: 5.9:1, where the white texts these tabs once had read at 1.5:1.
inline constexpr engine::Color kOffFill{0xB4 / 255.0f, 0xD6 / 255.0f, 0xF0 / 255.0f, 1};
inline constexpr engine::Color kOffText{0x1A / 255.0f, 0x4C / 255.0f, 0x7A / 255.0f, 1};

void Select(const std::vector<engine::Ref<engine::Button>>& a_tabs, int a_nSelected);

}  // namespace tab_buttons

}  // namespace vesko
