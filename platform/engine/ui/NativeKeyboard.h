#pragma once

#include <functional>
#include <utility>
#include <vector>

#include "platform/engine/Ref.h"

namespace vesko::engine {

class Object;

// The platform's on-screen keyboard as the native-keyboard text fields see it: which field it types into and
// how tall it is. Height changes (pixels, 0 when closed) go to every subscriber; hosts and tests report them.
// Without a device keyboard a simulated height, when set, is reported while a field has the keyboard.
class NativeKeyboard {
public:
    using HeightListener = std::function<void(int)>;

    int height() const { return m_nHeight; }
    // Reports a new height; subscribers hear of changes only.
    void SetHeight(int a_nPixels);
    int Subscribe(HeightListener a_listener);
    void Unsubscribe(int a_id);

    // The field that has the keyboard; none when closed.
    Object* owner() const { return m_owner.Get(); }
    void Open(Object* a_field);
    void Close(Object* a_field);
    bool isOpen() const { return m_owner.Get() != nullptr; }
    int simulatedHeight() const { return m_nSimulatedHeight; }
    void SetSimulatedHeight(int a_nPixels) { m_nSimulatedHeight = a_nPixels; }

private:
    int m_nHeight = 0;
    int m_nSimulatedHeight = 0;
    int m_nNextId = 1;
    Ref<Object> m_owner;
    std::vector<std::pair<int, HeightListener>> m_listeners;
};

}  // namespace vesko::engine
