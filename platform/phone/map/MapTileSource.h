#pragma once

#include <functional>
#include <memory>

namespace vesko::engine {
class Texture2D;
}

namespace vesko::phone {

// Square map tiles of the view's projection (tile z/x/y, 256 pixels a side, y from the north). Nothing of
// the kind is fetched by the system: the slot stays empty unless a source is set. A source answers through
// the callback, on the main thread, at any later time; an empty texture means none for that tile.
class MapTileSource {
public:
    using TileCallback = std::function<void(std::shared_ptr<const engine::Texture2D>)>;
    virtual ~MapTileSource() = default;
    virtual void RequestTile(int a_nZ, int a_nX, int a_nY, TileCallback a_done) = 0;
};

}  // namespace vesko::phone
