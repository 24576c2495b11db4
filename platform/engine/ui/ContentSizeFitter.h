#pragma once

#include "platform/engine/Component.h"
#include "platform/engine/ui/Layout.h"

namespace vesko::engine {

class RectTransform;
template <class T>
class KindBuilder;

// Sizes its own rectangle to the minimum or preferred size of its content, per axis. While disabled it
// leaves the size as it was.
class ContentSizeFitter : public Component, public LayoutController {
public:
    enum class FitMode { Unconstrained = 0, MinSize = 1, PreferredSize = 2 };

    FitMode horizontalFit() const { return m_horizontalFit; }
    void SetHorizontalFit(FitMode a_mode);
    FitMode verticalFit() const { return m_verticalFit; }
    void SetVerticalFit(FitMode a_mode);

    void SetLayoutHorizontal() override { Fit(0); }
    void SetLayoutVertical() override { Fit(1); }
    bool isSelfController() const override { return true; }

    static void DescribeKind(KindBuilder<ContentSizeFitter>& a_b);

    void OnEnable() override { SetDirty(); }
    void OnDisable() override { SetDirty(); }

private:
    void Fit(int a_axis);
    void SetDirty();

    FitMode m_horizontalFit = FitMode::Unconstrained;
    FitMode m_verticalFit = FitMode::Unconstrained;
};

}  // namespace vesko::engine
