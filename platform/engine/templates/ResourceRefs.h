#pragma once

#include <string>
#include <typeindex>

namespace vesko::engine {

class Object;

// A template named by its path under resources/templates without the extension ("Popup/PopupAlert").
struct TemplateRef {
    std::string path;
    bool empty() const { return path.empty(); }
    friend bool operator==(const TemplateRef&, const TemplateRef&) = default;
};

// A template whose root must carry a component of kind T (checked when the referring template loads).
template <class T>
struct TemplateRefOf : TemplateRef {
    using Root = T;
};

enum class AssetKind { Sprite, Font, AudioClip, Curve, AnimationClip, Texture, Other };

const char* AssetKindName(AssetKind a_kind);

// A packaged asset named by its path under resources/assets. Only the path is kept; loading it is the
// business of whoever draws or plays it.
template <AssetKind K>
struct AssetRef {
    static constexpr AssetKind kKind = K;
    std::string path;
    bool empty() const { return path.empty(); }
    friend bool operator==(const AssetRef&, const AssetRef&) = default;
};

using SpriteRef = AssetRef<AssetKind::Sprite>;
using FontRef = AssetRef<AssetKind::Font>;
using AudioClipRef = AssetRef<AssetKind::AudioClip>;
using CurveRef = AssetRef<AssetKind::Curve>;
using AnimationClipRef = AssetRef<AssetKind::AnimationClip>;
using TextureRef = AssetRef<AssetKind::Texture>;

}  // namespace vesko::engine
