#pragma once

#include "framework/core/data/DateTime.h"
#include "framework/core/data/HParams.h"
#include "platform/engine/Ref.h"

// What the two date picker popups share: holding the frame rate up while they are open, and laying out their
// buttons and wheel sets from the bag.
namespace vesko {

class HDicObject;
class MassiveDatePicker;
class MassiveTimePicker;
class Navigation;

namespace date_picker {

// The flexible frame rate off from Take to Release. Release switches it back on once per Take, so a picker
// that answered and is later destroyed leaves a governor that someone else has switched off alone.
class FrameRateHold {
public:
    void Take();
    void Release();
    bool Held() const { return m_bHeld; }

private:
    engine::Ref<Navigation> m_nav;
    bool m_bHeld = false;
};

struct WheelSets {
    MassiveDatePicker* date = nullptr;
    MassiveTimePicker* time = nullptr;
};

// The picker types both popups share the values of.
inline constexpr int kTypeDate = 0;
inline constexpr int kTypeTime = 1;
inline constexpr int kTypeDateTime = 2;

// Labels "TextOK" and "TextCancel" from "PosBtnText" and "NegBtnText", hides "BtnCancel" when the latter is
// empty, finds the wheel sets of the markers "PickerDate" and "PickerTime", sets both to the start value and
// shows the ones the type edits (any other type leaves them as the template has them). The markers, texts
// and buttons of the script are indexed first.
WheelSets SetUpButtonsAndWheels(HDicObject& a_script, const HParams& a_bag, int a_nType,
                                const DateTime& a_start);

// "PickerType" as the stock calls store it (an integer), or as the enumeration.
template <class PickerType>
int ReadType(const HParams& a_bag) {
    if (const PickerType* type = a_bag.TryGet<PickerType>("PickerType")) return static_cast<int>(*type);
    return a_bag.GetInt("PickerType");
}

}  // namespace date_picker
}  // namespace vesko
