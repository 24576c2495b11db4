#pragma once

#include <optional>
#include <string>

#include "platform/engine/ui/UiTypes.h"

typedef struct _cairo cairo_t;

namespace vesko::phone {

class MapView;

// The bubble of the open marker: title over snippet, its tail on the marker's information-window anchor.
// Laid out from the view each time it is drawn or hit, in the rectangle's pixels (top-left, y down).
class MapInfoWindow {
public:
    static constexpr float kTitleSize = 34;
    static constexpr float kSnippetSize = 28;
    static constexpr float kPadding = 20;
    static constexpr float kTail = 18;
    static constexpr float kMaxWidth = 640;

    // None when no window is open, its marker is not shown, or both texts are empty.
    static std::optional<MapInfoWindow> Layout(const MapView& a_view);
    // The my-location button's square at the rectangle's top right.
    static engine::Rect MyLocationButton(const MapView& a_view);

    bool Contains(double a_x, double a_y) const;
    void Draw(cairo_t* a_cr) const;

    std::string markerId;
    std::string title;
    std::string snippet;
    engine::Rect box{};  // y down
    double tipX = 0, tipY = 0;
};

}  // namespace vesko::phone
