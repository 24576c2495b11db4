#pragma once

#include <simdjson.h>

#include <optional>
#include <string>
#include <string_view>

#include "platform/engine/Math.h"

// Plain JSON values of the template format. Each answers none with a message describing what was expected.
namespace vesko::engine::templates::json {

using Element = simdjson::dom::element;

std::optional<bool> Bool(Element a_e, std::string& a_why);
std::optional<int> Int(Element a_e, std::string& a_why);
std::optional<float> Float(Element a_e, std::string& a_why);
std::optional<std::string> Text(Element a_e, std::string& a_why);
// [r, g, b], [r, g, b, a] with channels 0..1, or "#RRGGBB" / "#RRGGBBAA".
std::optional<Color> Colour(Element a_e, std::string& a_why);
std::optional<Vec2> Vector2(Element a_e, std::string& a_why);
// [x, y, z], or [x, y] with z 0.
std::optional<Vec3> Vector3(Element a_e, std::string& a_why);
// {"left": l, "right": r, "top": t, "bottom": b} (missing sides 0) or [l, r, t, b].
std::optional<RectOffset> Padding(Element a_e, std::string& a_why);

// "Popup/PopupAlert", "Sprites/icon.png": relative, '/'-separated, no empty, "." or ".." part, no backslash
// or control character, so that a path in a template can never leave its folder.
bool IsSafeRelativePath(std::string_view a_path);

// A short form of the value for messages.
std::string Describe(Element a_e);

}  // namespace vesko::engine::templates::json
