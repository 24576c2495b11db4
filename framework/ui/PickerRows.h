#pragma once

#include <string>
#include <string_view>

namespace vesko {

class HDicObject;
class HParams;

namespace engine {
class Object;
class RectTransform;
class Text;
}  // namespace engine

// What the two simple pickers share: their heading texts and the rows made from a row template.
namespace picker_rows {

struct Heading {
    engine::Text* title = nullptr;
    engine::Text* contents = nullptr;
    engine::RectTransform* layoutList = nullptr;
};

// Indexes the script's widgets, shows "Title" in "TextTitle" and "Contents" in "TextContents" (each hidden
// when empty) and finds the rect of "LayoutList"; a missing one is logged.
Heading ShowHeading(HDicObject& a_script, const HParams& a_params, std::string_view a_strWho);

// A shown copy of the row template as the list's last row, at scale 1; none without template or list.
engine::Object* AddRow(engine::Object* a_rowTemplate, engine::RectTransform* a_list);

// The first object of that name on or below the root, inactive ones included.
engine::Object* FindNamed(engine::Object& a_root, std::string_view a_strName);

}  // namespace picker_rows

}  // namespace vesko
