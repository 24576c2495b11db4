/*
 * Holds the single location source shared by the process and answers its last fix, or none when no
 * source is installed or a coordinate of the fix is not finite.
 */
#include "platform/phone/map/MapLocationSource.h"

namespace vesko::phone {

namespace {
std::shared_ptr<const MapLocationSource>& Installed() {
    static std::shared_ptr<const MapLocationSource> source;
    return source;
}
}  // namespace

void MapLocationSource::Install(std::shared_ptr<const MapLocationSource> a_source) {
    Installed() = std::move(a_source);
}

std::optional<LatLng> MapLocationSource::CurrentFix() {
    const auto& source = Installed();
    if (!source) return std::nullopt;
    std::optional<LatLng> fix = source->LastFix();
    if (fix && !fix->finite()) return std::nullopt;
    return fix;
}

}  // namespace vesko::phone
