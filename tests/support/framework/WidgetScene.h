#pragma once

#include <map>
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "framework/core/text/Language.h"
#include "platform/engine/Object.h"
#include "platform/engine/ui/Sprite.h"
#include "platform/engine/ui/UiSystem.h"
#include "tests/support/FakeAppHooks.h"
#include "tests/support/framework/ScreenFixture.h"

namespace vesko::test::ui {

// The language type 0 (Korean) or 1 (English) through recording settings, forgotten afterwards.
struct LanguageScope {
    ScopedAppHooks app;
    explicit LanguageScope(int a_nType = 1) {
        vesko::Language::ResetForTests();
        Set(a_nType);
    }
    ~LanguageScope() { vesko::Language::ResetForTests(); }
    void Set(int a_nType) { vesko::Language::SetLANGUAGE_TYPE(a_nType); }
};

// The interface's sprite loader for tests: every asset path answers one sprite of its own (named after the
// path's last part, so a sprite's name is what a packaged one would have), except the paths marked missing.
// Every request is recorded.
class FakeSprites {
public:
    FakeSprites() {
        engine::UiSystem::Current()->SetSpriteLoader(
            [this](std::string_view a_path) { return Load(a_path); });
    }
    ~FakeSprites() {
        if (engine::UiSystem* ui = engine::UiSystem::Current()) ui->SetSpriteLoader({});
    }
    FakeSprites(const FakeSprites&) = delete;
    FakeSprites& operator=(const FakeSprites&) = delete;

    engine::SpriteHandle Load(std::string_view a_path) {
        requests.emplace_back(a_path);
        const std::string path(a_path);
        if (missing.count(path)) return nullptr;
        auto& slot = m_sprites[path];
        if (!slot) {
            auto sprite = std::make_shared<engine::Sprite>();
            const size_t slash = path.find_last_of('/');
            sprite->name = slash == std::string::npos ? path : path.substr(slash + 1);
            sprite->width = 40 + static_cast<int>(m_sprites.size());
            sprite->height = 20;
            slot = sprite;
        }
        return slot;
    }
    // The sprite a path answers (made on first use); none for a missing one.
    engine::SpriteHandle operator[](std::string_view a_path) { return Load(a_path); }

    std::set<std::string> missing;
    std::vector<std::string> requests;

private:
    std::map<std::string, engine::SpriteHandle> m_sprites;
};

inline Object* MakeObject(const std::string& a_name, Object* a_parent = nullptr, bool a_bActive = true) {
    Object* o = Object::Create(a_name, a_parent);
    o->SetActive(a_bActive);
    return o;
}

template <class T>
std::vector<engine::Ref<T>> Refs(std::initializer_list<T*> a_items) {
    std::vector<engine::Ref<T>> out;
    for (T* t : a_items) out.emplace_back(t);
    return out;
}

}  // namespace vesko::test::ui
