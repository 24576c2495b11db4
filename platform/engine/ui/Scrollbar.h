#pragma once

#include "platform/engine/Ref.h"
#include "platform/engine/UIEvent.h"
#include "platform/engine/ui/Selectable.h"

namespace vesko::engine {

class RectTransform;

// A bar with a handle whose length is the visible fraction (size) and whose place is the value, 0..1 along
// its direction. Dragging the handle sets the value; a press on the bar beside the handle moves it one size
// towards the press. Scroll views read and set it.
class Scrollbar : public Selectable,
                  public InitializePotentialDragHandler,
                  public BeginDragHandler,
                  public DragHandler {
public:
    enum class Direction { LeftToRight = 0, RightToLeft = 1, BottomToTop = 2, TopToBottom = 3 };

    RectTransform* handleRect() const;
    void SetHandleRect(RectTransform* a_rect);
    Direction direction() const { return m_direction; }
    void SetDirection(Direction a_d);
    float value() const;
    void SetValue(float a_f);
    void SetValueWithoutNotify(float a_f);
    float size() const { return m_fSize; }
    void SetSize(float a_f);
    int numberOfSteps() const { return m_nNumberOfSteps; }
    void SetNumberOfSteps(int a_n);
    UIEvent<float>& onValueChanged() { return m_onValueChanged; }

    void OnPointerDown(PointerEventData& a_data) override;
    void OnInitializePotentialDrag(PointerEventData& a_data) override { a_data.useDragThreshold = false; }
    void OnBeginDrag(PointerEventData& a_data) override;
    void OnDrag(PointerEventData& a_data) override;
    void OnEnable() override;

    static void DescribeKind(KindBuilder<Scrollbar>& a_b);

private:
    int axis() const {
        return m_direction == Direction::LeftToRight || m_direction == Direction::RightToLeft ? 0 : 1;
    }
    bool reversed() const {
        return m_direction == Direction::RightToLeft || m_direction == Direction::TopToBottom;
    }
    void Set(float a_f, bool a_bNotify);
    void UpdateVisuals();
    RectTransform* container() const;

    Ref<RectTransform> m_handleRect;
    Direction m_direction = Direction::LeftToRight;
    float m_fValue = 0;
    float m_fSize = 0.2f;
    int m_nNumberOfSteps = 0;
    UIEvent<float> m_onValueChanged;
    Vec2 m_offset{};
};

// A value between a minimum and a maximum, shown by a fill and a handle along its direction; a press or drag
// puts the value where the pointer is.
class Slider : public Selectable, public InitializePotentialDragHandler, public DragHandler {
public:
    enum class Direction { LeftToRight = 0, RightToLeft = 1, BottomToTop = 2, TopToBottom = 3 };

    RectTransform* fillRect() const;
    void SetFillRect(RectTransform* a_rect);
    RectTransform* handleRect() const;
    void SetHandleRect(RectTransform* a_rect);
    Direction direction() const { return m_direction; }
    void SetDirection(Direction a_d);
    float minValue() const { return m_fMinValue; }
    void SetMinValue(float a_f);
    float maxValue() const { return m_fMaxValue; }
    void SetMaxValue(float a_f);
    bool wholeNumbers() const { return m_bWholeNumbers; }
    void SetWholeNumbers(bool a_b);
    float value() const;
    void SetValue(float a_f);
    void SetValueWithoutNotify(float a_f);
    float normalizedValue() const;
    void SetNormalizedValue(float a_f);
    UIEvent<float>& onValueChanged() { return m_onValueChanged; }

    void OnPointerDown(PointerEventData& a_data) override;
    void OnInitializePotentialDrag(PointerEventData& a_data) override { a_data.useDragThreshold = false; }
    void OnDrag(PointerEventData& a_data) override;
    void OnEnable() override;

    static void DescribeKind(KindBuilder<Slider>& a_b);

private:
    int axis() const {
        return m_direction == Direction::LeftToRight || m_direction == Direction::RightToLeft ? 0 : 1;
    }
    bool reversed() const {
        return m_direction == Direction::RightToLeft || m_direction == Direction::TopToBottom;
    }
    float Clamped(float a_f) const;
    void Set(float a_f, bool a_bNotify);
    void UpdateVisuals();
    void UpdateDrag(Vec2 a_screen);
    RectTransform* clickRect() const;

    Ref<RectTransform> m_fillRect;
    Ref<RectTransform> m_handleRect;
    Direction m_direction = Direction::LeftToRight;
    float m_fMinValue = 0;
    float m_fMaxValue = 1;
    bool m_bWholeNumbers = false;
    float m_fValue = 0;
    UIEvent<float> m_onValueChanged;
    Vec2 m_offset{};
};

}  // namespace vesko::engine
