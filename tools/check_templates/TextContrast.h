#pragma once

#include <string>
#include <vector>

namespace vesko::engine::templates {
struct Template;
}

namespace vesko::check_templates {

// One error line for every text whose colour, over the plain colours of the images it sits in, reads below
// the contrast it needs (4.5:1, 3:1 for large text). A text inside a picture (an image with a sprite) is not
// judged, nor one with no image around it (a part whose user's template judges it in place). Every colour a
// colour selector can give a text, or the images behind it, is judged too, with what the same selection
// paints around it.
std::vector<std::string> ContrastErrors(const engine::templates::Template& a_template);

}  // namespace vesko::check_templates
