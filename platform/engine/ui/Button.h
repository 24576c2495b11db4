#pragma once

#include "platform/engine/UIEvent.h"
#include "platform/engine/ui/Selectable.h"

namespace vesko::engine {

// A selectable that raises its click event when pressed and released over it without a drag in between.
// Templates wire persistent listeners; RemoveAllListeners in code removes only the run-time ones.
class Button : public Selectable, public PointerClickHandler {
public:
    UIEvent<>& onClick() { return m_onClick; }
    // Clicks it as a tap would (when it can be used).
    void Press();

    void OnPointerClick(PointerEventData& a_data) override;

    static void DescribeKind(KindBuilder<Button>& a_b);

private:
    UIEvent<> m_onClick;
};

}  // namespace vesko::engine
