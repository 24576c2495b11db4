#pragma once

#include <string>
#include <vector>

#include "platform/engine/Component.h"
#include "platform/engine/Math.h"
#include "platform/engine/Ref.h"

namespace vesko {

namespace engine {
class Graphic;
}

class HSpriteSelector;

// Colours a set of graphics with one of several colours and passes the index on to child colour and sprite
// selectors, each of which ignores an index outside its own range.
class HColorSelector : public engine::Component {
public:
    std::vector<engine::Ref<engine::Graphic>> TargetGraphic;
    std::vector<engine::Color> SourceColors;
    std::string ColorStringName;
    // Applied at the start when 0 or more; every selection writes it.
    int DefaultIndex = -1;
    int _SelectedIndex = -1;
    std::vector<engine::Ref<HColorSelector>> ChildColorSelector;
    std::vector<engine::Ref<HSpriteSelector>> ChildSpriteSelector;

    int SelectorIndex() const { return _SelectedIndex; }
    // The same index under the name the application's screens read it by.
    int SelectedIndex() const { return _SelectedIndex; }
    // Ignored outside the colours. Children that lead back to a selector already selecting stop there.
    void Select(int a_nIndex);
    // Colours every target with the selected colour.
    void UpdateItem();

    void Start() override;

private:
    // Without targets: the image and the text of its own object. Also done by a selection that comes before
    // the start (a selector below an object that is still hidden), so that it colours at once.
    void DefaultTargets();
    void Paint(engine::Color a_color);

    bool m_bSelecting = false;
    bool m_bLoopLogged = false;
};

}  // namespace vesko
