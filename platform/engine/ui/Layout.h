#pragma once

namespace vesko::engine {

class RectTransform;

// A component that tells layout groups and fitters how large its object wants to be. A negative value means
// "no opinion"; among the sources of one object the highest priority with an opinion wins, and within one
// priority the largest value.
class LayoutSource {
public:
    virtual ~LayoutSource() = default;
    // Called before the sizes of that axis are read, children first.
    virtual void CalculateLayoutInputHorizontal() {}
    virtual void CalculateLayoutInputVertical() {}
    virtual float minWidth() const { return -1; }
    virtual float preferredWidth() const { return -1; }
    virtual float flexibleWidth() const { return -1; }
    virtual float minHeight() const { return -1; }
    virtual float preferredHeight() const { return -1; }
    virtual float flexibleHeight() const { return -1; }
    virtual int layoutPriority() const { return 0; }
};

// A component that sets rectangles during the layout pass: its own (a fitter, a self controller) or its
// children's (a layout group). Self controllers of an object run before its other controllers.
class LayoutController {
public:
    virtual ~LayoutController() = default;
    virtual void SetLayoutHorizontal() = 0;
    virtual void SetLayoutVertical() = 0;
    virtual bool isSelfController() const { return false; }
};

// Sizes of an object as its parent's layout sees them (0 when no source has an opinion).
namespace LayoutUtility {
float GetMinSize(RectTransform& a_rect, int a_axis);
float GetPreferredSize(RectTransform& a_rect, int a_axis);  // never below the minimum
float GetFlexibleSize(RectTransform& a_rect, int a_axis);
inline float GetMinWidth(RectTransform& a_rect) { return GetMinSize(a_rect, 0); }
inline float GetMinHeight(RectTransform& a_rect) { return GetMinSize(a_rect, 1); }
inline float GetPreferredWidth(RectTransform& a_rect) { return GetPreferredSize(a_rect, 0); }
inline float GetPreferredHeight(RectTransform& a_rect) { return GetPreferredSize(a_rect, 1); }
inline float GetFlexibleWidth(RectTransform& a_rect) { return GetFlexibleSize(a_rect, 0); }
inline float GetFlexibleHeight(RectTransform& a_rect) { return GetFlexibleSize(a_rect, 1); }
}  // namespace LayoutUtility

}  // namespace vesko::engine
