#pragma once

#include <memory>
#include <optional>

#include "platform/phone/map/MapTypes.h"

namespace vesko::phone {

// What the my-location layer reads of the device's location: the last fix, when one is known. The device
// layer's location service answers it; until that is installed, no fix is known. Main thread.
class MapLocationSource {
public:
    virtual ~MapLocationSource() = default;
    virtual std::optional<LatLng> LastFix() const = 0;

    // The source every map view reads; none installed answers no fix.
    static void Install(std::shared_ptr<const MapLocationSource> a_source);
    static std::optional<LatLng> CurrentFix();
};

// A source whose fix is set by hand: tests, and runs given a position.
class SettableLocationSource : public MapLocationSource {
public:
    std::optional<LatLng> LastFix() const override { return m_fix; }
    void SetFix(std::optional<LatLng> a_fix) { m_fix = a_fix; }

private:
    std::optional<LatLng> m_fix;
};

}  // namespace vesko::phone
