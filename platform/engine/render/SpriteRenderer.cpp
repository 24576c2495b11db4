/*
 * Keeps the sorting and appearance state of world renderers and tells the render system when a
 * redraw may be needed. Setters store a value and then go through Changed(), which does nothing
 * while no render system exists. Enabling and disabling add and remove the renderer there, and a
 * sprite named by asset is resolved lazily in sprite().
 */
#include "platform/engine/render/SpriteRenderer.h"

#include "platform/engine/Log.h"
#include "platform/engine/Registry.h"
#include "platform/engine/render/RenderSystem.h"
#include "platform/engine/ui/UiSystem.h"

namespace vesko::engine {

void Renderer::Changed() {
    if (RenderSystem* rs = RenderSystem::Find()) rs->NoteChanged();
}

void Renderer::SetSortingLayerName(std::string a_name) {
    if (UiSystem::AssignSortingLayerName(m_strSortingLayerName, std::move(a_name), object())) Changed();
}

int Renderer::sortingLayerID() const { return UiSystem::SortingLayerIdOf(m_strSortingLayerName); }

void Renderer::SetSortingOrder(int32_t a_n) {
    // An equal value returns early, so assigning the same order every frame reports no change.
    if (m_nSortingOrder == a_n) return;
    m_nSortingOrder = a_n;
    Changed();
}

void Renderer::OnEnable() {
    if (RenderSystem* rs = RenderSystem::Find()) {
        rs->Register(this);
        rs->NoteChanged();
    }
}

void Renderer::OnDisable() {
    if (RenderSystem* rs = RenderSystem::Find()) {
        rs->Unregister(this);
        rs->NoteChanged();
    }
}

void Renderer::DescribeKind(KindBuilder<Renderer>& a_b) {
    a_b.Field("sortingLayerName", &Renderer::m_strSortingLayerName)
        .Field("sortingOrder", &Renderer::m_nSortingOrder);
}

const SpriteHandle& SpriteRenderer::sprite() const {
    if (!m_bSpriteLoaded) {
        // Set before the attempt, so the load is tried at most once, even when it yields no
        // sprite.
        m_bSpriteLoaded = true;
        UiSystem* ui = m_sprite || m_spriteAsset.empty() ? nullptr : UiSystem::Current();
        if (ui) m_sprite = ui->LoadSprite(m_spriteAsset.path);
    }
    return m_sprite;
}

void SpriteRenderer::SetSprite(SpriteHandle a_sprite) {
    // Must come before the equality return: an empty handle set before first use equals m_sprite,
    // and sprite() would otherwise still load the asset over it.
    m_bSpriteLoaded = true;
    if (m_sprite == a_sprite) return;
    m_sprite = std::move(a_sprite);
    Changed();
}

void SpriteRenderer::SetColor(Color a_color) {
    if (m_color == a_color) return;
    m_color = a_color;
    Changed();
}

void SpriteRenderer::SetFlipX(bool a_b) {
    if (m_bFlipX == a_b) return;
    m_bFlipX = a_b;
    Changed();
}

void SpriteRenderer::SetFlipY(bool a_b) {
    if (m_bFlipY == a_b) return;
    m_bFlipY = a_b;
    Changed();
}

void SpriteRenderer::DescribeKind(KindBuilder<SpriteRenderer>& a_b) {
    a_b.Base<Renderer>()
        .Field("sprite", &SpriteRenderer::m_spriteAsset)
        .Field("color", &SpriteRenderer::m_color)
        .Field("flipX", &SpriteRenderer::m_bFlipX)
        .Field("flipY", &SpriteRenderer::m_bFlipY);
}

}  // namespace vesko::engine
