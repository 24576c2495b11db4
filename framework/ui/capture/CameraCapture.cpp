/*
 * Draws interface layouts through a separate capture camera into textures, reads the screen, and
 * saves pictures under names not yet in use. A layout capture clears the view, sizes the render
 * target, copies the layout in, lets frames pass for it to settle and then draws; a tall one does
 * this strip by strip and joins the rows on workers. The steps run as frame tasks, so whatever
 * they hold across a wait is checked again afterwards. Layout captures share one view and one
 * render target and each begins by clearing the view, so one has to end before the next starts.
 */
#include "framework/ui/capture/CameraCapture.h"

#include <fmt/format.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <filesystem>
#include <new>
#include <set>
#include <span>
#include <system_error>
#include <utility>
#include <vector>

#include "framework/core/data/DateTime.h"
#include "framework/core/data/HTime.h"
#include "framework/core/dispatch/HProcManager.h"
#include "framework/core/resources/HResLoader.h"
#include "framework/core/resources/HUtil.h"
#include "platform/engine/AppFolders.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Log.h"
#include "platform/engine/Object.h"
#include "platform/engine/Platform.h"
#include "platform/engine/Registry.h"
#include "platform/engine/render/CaptureCamera.h"
#include "platform/engine/render/ReadPixels.h"
#include "platform/engine/render/RenderTexture.h"
#include "platform/engine/ui/Camera.h"
#include "platform/engine/ui/Input.h"
#include "platform/engine/ui/RectTransform.h"

namespace vesko {

using engine::Log;
using engine::RectTransform;

namespace {

constexpr const char* kCaptureFolder = ".Capture";

// A side of the scaled layout in whole pixels; -1 for one that cannot be a texture side at all.
int TruncatedSide(float a_fSize, float a_fScale) {
    const double side = std::trunc(static_cast<double>(a_fSize) * a_fScale);
    // NaN and infinity are turned away before the cast, since converting them to int is undefined.
    // A size of 100.9 at scale 1 gives 100.
    if (!std::isfinite(side) || side < 0 || side > engine::Texture2D::kMaxSide) return -1;
    return static_cast<int>(side);
}

// Paths handed out whose save has not reported yet: a second capture in the same second must not pick them.
std::set<std::string>& SavingPaths() {
    static std::set<std::string> s_paths;
    return s_paths;
}

// A path counts as taken from its reservation on, before any file exists. When the file check
// itself fails, exists gives false and the path counts as free.
bool Taken(const std::string& a_strPath) {
    std::error_code ec;
    return SavingPaths().count(a_strPath) > 0 || std::filesystem::exists(a_strPath, ec);
}

// "capture_" + the local time + ".png", or with "_1", "_2" ... before the extension when that path is taken.
// The path is reserved until ReleasePath.
std::string ReserveCaptureName(const std::function<std::string(const std::string&)>& a_pathOf) {
    const DateTime now = HTime::Now();
    // Zero padding gives each part a fixed width, so the names sort by time.
    const std::string stem = fmt::format("capture_{:04}{:02}{:02}{:02}{:02}{:02}", now.Year(), now.Month(),
                                         now.Day(), now.Hour(), now.Minute(), now.Second());
    std::string name = stem + ".png";
    for (int n = 1; Taken(a_pathOf(name)); ++n) name = stem + "_" + std::to_string(n) + ".png";
    // The full path is reserved, not the name, so the same name stays free in another folder.
    SavingPaths().insert(a_pathOf(name));
    return name;
}

void ReleasePath(const std::string& a_strPath) { SavingPaths().erase(a_strPath); }

// The desktop on Windows, else the documents folder; made when missing, so that a save there can succeed.
std::string UserFolder() {
    // Position 0 makes rfind a test of the beginning only.
    const bool windows = engine::Platform::OperatingSystem().rfind("Windows", 0) == 0;
    const std::filesystem::path folder = windows ? engine::DesktopFolder() : engine::DocumentsFolder();
    std::error_code ec;
    std::filesystem::create_directories(folder, ec);
    // A failure is only logged; the folder is returned all the same, and the save reports its own
    // result.
    if (ec) Log::Warning("CameraCapture: cannot make " + folder.string() + ": " + ec.message());
    return folder.string();
}

// Shared by the capture's callback, which fills it, and the waiting coroutine, so it lives as long
// as either of them needs it.
struct PendingCapture {
    CameraCapture::Texture texture;
    bool done = false;
};

// Waits until the callback has delivered, or until it no longer can because the component is gone
// or its task has stopped; the result is then null instead of an endless wait. An empty handle
// means that the capture was refused and its callback has already run, so there is nothing to wait
// for. The component is held by a Ref, as it may be destroyed during the wait.
engine::Task<CameraCapture::Texture> AwaitCapture(std::shared_ptr<PendingCapture> a_state,
                                                  engine::Ref<CameraCapture> a_owner,
                                                  engine::FrameTaskHandle a_task) {
    if (!a_state->done && a_task) {
        engine::Until arrived{[a_state, a_owner, a_task] {
            const CameraCapture* owner = a_owner.Get();
            return a_state->done || !owner || !owner->IsFrameTaskRunning(a_task);
        }};
        co_await arrived;
    }
    // The explicit move is needed: the texture is a member of the shared state, not a local that
    // co_return would move by itself.
    co_return std::move(a_state->texture);
}

}  // namespace

// Null when the camera, its capture component or the target is missing. Callers use this after a
// wait to see what SetTextureSize really achieved.
std::shared_ptr<engine::RenderTexture> CameraCapture::RenderTexture() const {
    const engine::Camera* camera = Camera();
    const auto* capture = camera ? camera->object().GetComponent<engine::CaptureCamera>() : nullptr;
    return capture ? capture->targetTexture() : nullptr;
}

void CameraCapture::Start() {
    if (!_camera) _camera.Reset(object().GetComponent<engine::Camera>());
    s_current.Reset(this);
    engine::Camera* camera = Camera();
    if (!camera) {
        Log::Error("CameraCapture: no capture camera on " + object().name());
    } else {
        // Keeps the capture camera's depth 10 below the main one's; a component whose camera is
        // the main camera leaves the depth alone.
        if (const engine::Camera* main = engine::Camera::main(); main && main != camera)
            camera->SetDepth(main->depth() - 10);
        PreparedCaptureCamera();
    }
    // Set even without a camera, so that a later enable can start the shortcut watcher again.
    m_bStarted = true;
    StartShortcutWatcher();
}

void CameraCapture::OnEnable() {
    // The first enable comes before Start, which starts the watcher itself.
    if (m_bStarted) StartShortcutWatcher();
}

// Keeps at most one watcher: a running one is left alone, so Start and OnEnable may both call
// this.
void CameraCapture::StartShortcutWatcher() {
    if (USE_KEYBOARD_SHORTCUT_CAPTURE && !IsFrameTaskRunning(m_shortcutWatcher))
        m_shortcutWatcher = StartFrameTask(WatchShortcuts());
}

void CameraCapture::OnDestroy() {
    // A component started later has replaced the current one; destroying the older one must not
    // clear that.
    if (s_current.Get() == this) s_current.Reset();
}

// Adds the capture component on first use and hands it the view on each call, so a view assigned
// later is picked up by the next capture. Null only when there is no camera.
engine::CaptureCamera* CameraCapture::PreparedCaptureCamera() const {
    engine::Camera* camera = Camera();
    if (!camera) {
        Log::Error("CameraCapture: no capture camera");
        return nullptr;
    }
    auto* capture = camera->object().GetComponent<engine::CaptureCamera>();
    if (!capture) capture = camera->object().AddComponent<engine::CaptureCamera>();
    capture->SetView(View());
    return capture;
}

void CameraCapture::ResetView() {
    RectTransform* view = View();
    if (!view) return;
    // The objects are listed before the first one is destroyed, so the hierarchy is not changed
    // while it is being walked. The list is worked off from its end, and the view itself is left
    // out because later captures need it.
    const std::vector<RectTransform*> below = view->object().GetComponentsInChildren<RectTransform>(false);
    for (auto it = below.rbegin(); it != below.rend(); ++it)
        if (*it != view) engine::Object::Destroy(&(*it)->object());
}

// Keeps a target that already has the width and height; a different depth alone does not replace
// it. When a new texture cannot be made the old target stays, and nothing is returned to tell so,
// which is why the capture tasks compare the target's size before they draw.
void CameraCapture::SetTextureSize(int32_t a_nWidth, int32_t a_nHeight, int32_t a_nDepth) {
    engine::CaptureCamera* capture = PreparedCaptureCamera();
    if (!capture) return;
    if (const auto& target = capture->targetTexture();
        target && target->width() == a_nWidth && target->height() == a_nHeight)
        return;
    if (auto texture = engine::RenderTexture::Create(a_nWidth, a_nHeight, a_nDepth))
        capture->SetTargetTexture(std::move(texture));
}

void CameraCapture::CaptureRectTransform(RectTransform* a_rcLayout, TextureCallback a_cb, float a_fScale) {
    if (!a_cb) return;
    StartLayoutCapture(a_rcLayout, a_fScale, std::move(a_cb));
}

// Wraps the callback form in a task. A refused layout runs the callback inside StartLayoutCapture,
// so the state is already done, with a null texture, when the waiting begins.
engine::Task<CameraCapture::Texture> CameraCapture::CaptureRectTransformAsync(RectTransform* a_rcLayout,
                                                                              float a_fScale) {
    auto state = std::make_shared<PendingCapture>();
    const engine::FrameTaskHandle task = StartLayoutCapture(a_rcLayout, a_fScale, [state](Texture a_texture) {
        state->texture = std::move(a_texture);
        state->done = true;
    });
    return AwaitCapture(std::move(state), engine::Ref<CameraCapture>(this), task);
}

// Either refuses at once, calling the callback with null before returning an empty handle, or
// starts a task that calls it later. Callers must be ready for both. The size is measured here and
// passed on, so texture and copy agree even if the layout is resized before the copy is made.
engine::FrameTaskHandle CameraCapture::StartLayoutCapture(RectTransform* a_rcLayout, float a_fScale,
                                                          TextureCallback a_cb) {
    if (!a_rcLayout) {
        a_cb(nullptr);
        return {};
    }
    const float width = a_rcLayout->width(), height = a_rcLayout->height();
    const int pixelWidth = TruncatedSide(width, a_fScale), pixelHeight = TruncatedSide(height, a_fScale);
    // A layout that scales to nothing, or beyond what a texture holds, has no picture.
    if (!engine::Texture2D::IsValidSize(pixelWidth, pixelHeight)) {
        Log::Warning(fmt::format("CameraCapture: {} of {} x {} at scale {} gives no texture",
                                 a_rcLayout->object().name(), width, height, a_fScale));
        a_cb(nullptr);
        return {};
    }
    // The layout goes along as a Ref, since it may be destroyed before the task resumes.
    return StartFrameTask(OnCaptureRectTransform(engine::Ref<RectTransform>(a_rcLayout), a_fScale, width,
                                                 height, pixelWidth, pixelHeight, std::move(a_cb)));
}

engine::FrameTask CameraCapture::OnCaptureRectTransform(engine::Ref<RectTransform> a_layout, float a_fScale,
                                                        float a_fWidth, float a_fHeight, int a_nWidth,
                                                        int a_nHeight, TextureCallback a_cb) {
    // Clears what the last capture left, because a finished layout capture does not remove its
    // copy. That copy stays in the view, and CaptureTexture would draw it, until the next layout
    // capture or ResetView.
    ResetView();
    SetTextureSize(a_nWidth, a_nHeight, 24);
    co_await engine::NextFrame{};

    RectTransform* layout = a_layout.Get();
    RectTransform* view = View();
    const auto target = RenderTexture();
    // The wait gave other code a frame to destroy the layout or change the target. A target of
    // another size would give a cropped or padded picture, so it ends the capture like a missing
    // one.
    if (!layout || !view || !target || target->width() != a_nWidth || target->height() != a_nHeight) {
        Log::Error(std::string("CameraCapture: ") + (!layout ? "the layout went away"
                                                     : !view ? "no capture view"
                                                             : "no render texture of its size"));
        a_cb(nullptr);
        co_return;
    }
    engine::Object* copy = engine::Object::Instantiate(layout->object(), &view->object());
    RectTransform* rc = RectTransform::Of(*copy);
    // The scale enlarges the copy while its layout size stays that of the source: 300 x 200 at
    // scale 2 fills a texture of 600 x 400, yet the content is still arranged for 300 x 200.
    copy->SetLocalScale({a_fScale, a_fScale, 1});
    rc->SetAnchorMin({0, 0});
    rc->SetAnchorMax({1, 1});
    rc->SetAnchoredPosition({0, 0});
    // Set after the anchors, because the size is worked out against the anchors in force. Axis 0
    // is the width, 1 the height.
    rc->SetSizeWithCurrentAnchors(0, a_fWidth);
    rc->SetSizeWithCurrentAnchors(1, a_fHeight);
    // One frame for the new copy to be laid out; RenderViewAsync waits another before it draws.
    co_await engine::NextFrame{};

    auto rendering = RenderViewAsync();
    Texture texture = co_await rendering;
    a_cb(std::move(texture));
}

// The strips of a tall capture as the workers read them back: each one's RGB rows from the top in its own
// slot, so that the workers need no order among them.
struct CameraCapture::TallStrips {
    // Sized before the first worker starts and not resized after that, as each worker writes into
    // its slot without a lock.
    std::vector<std::vector<uint8_t>> rgb;
    // Raised as a worker's last act, so whoever sees the full count also sees all slots and the
    // failure flag in their final state.
    std::atomic<int> read{0};
    std::atomic<bool> failed{false};
    // Every strip was drawn and handed over.
    bool drawn = false;
};

// Gives the whole picture as RGB rows rather than as a texture, so its height may exceed a texture
// side. It passes three stages: the strips are drawn by a frame task, read back by workers, then
// joined. Null is the answer when any of them fails, when the component goes away during drawing,
// or when the size gives no picture; a maximum height of 0 or less does that too.
engine::Task<CameraCapture::RowsPtr> CameraCapture::CaptureTallRectTransformAsync(RectTransform* a_rcLayout,
                                                                                  float a_fScale,
                                                                                  int a_nMaxHeight,
                                                                                  CopyHook a_onCopy) {
    const engine::Ref<CameraCapture> self(this);
    if (!a_rcLayout) co_return nullptr;
    const float width = a_rcLayout->width(), height = a_rcLayout->height();
    float scale = a_fScale;
    // Lowers the scale for both axes, so the proportions stay. A layout of 1000 x 5000 at scale 2
    // with a maximum of 4000 would be 10000 high; the scale becomes 0.8 and the picture 800 x
    // 4000.
    if (height > 0 && a_nMaxHeight > 0 && static_cast<double>(height) * scale > a_nMaxHeight)
        scale = static_cast<float>(a_nMaxHeight / static_cast<double>(height));
    const int pixelWidth = TruncatedSide(width, scale);
    const double side = std::trunc(static_cast<double>(height) * scale);
    // Not taken from TruncatedSide, which refuses anything above one texture side; here the limit
    // is the caller's maximum.
    const int pixelHeight =
        std::isfinite(side) && side > 0 && side <= a_nMaxHeight ? static_cast<int>(side) : 0;
    // Only a strip has to fit a texture, so the height is tested no higher than one side. The
    // width is not split and must fit as it is.
    if (!engine::Texture2D::IsValidSize(pixelWidth, std::min(pixelHeight, engine::Texture2D::kMaxSide))) {
        Log::Warning(fmt::format("CameraCapture: {} of {} x {} at scale {} gives no picture",
                                 a_rcLayout->object().name(), width, height, scale));
        co_return nullptr;
    }
    auto strips = std::make_shared<TallStrips>();
    const engine::FrameTaskHandle task = StartFrameTask(OnCaptureTall(
        engine::Ref<RectTransform>(a_rcLayout), scale, pixelWidth, pixelHeight, strips, std::move(a_onCopy)));
    engine::Until ended{[self, task] {
        const CameraCapture* owner = self.Get();
        return !owner || !owner->IsFrameTaskRunning(task);
    }};
    co_await ended;
    // The task may also have ended early, by an error or by being stopped; then strips are missing
    // and the workers' count might never be reached, so it must not be waited for.
    if (!self.Get() || !strips->drawn) co_return nullptr;
    // The workers may still be reading when the last strip has been drawn.
    engine::Until read{[strips] { return strips->read.load() == static_cast<int>(strips->rgb.size()); }};
    co_await read;
    if (strips->failed.load()) {
        Log::Error("CameraCapture: a strip could not be read back");
        co_return nullptr;
    }
    // Joined on a worker too: tens of megabytes for a long layout.
    auto rows = std::make_shared<Rows>();
    rows->width = pixelWidth;
    rows->height = pixelHeight;
    auto join = HProcManager::RunAsync([rows, strips] {
        // Reserved in one piece: 800 x 4000 pixels take 9.6 million bytes, which would otherwise
        // be copied again each time the vector grows.
        rows->rgb.reserve(static_cast<size_t>(rows->width) * static_cast<size_t>(rows->height) * 3);
        for (std::vector<uint8_t>& strip : strips->rgb) {
            rows->rgb.insert(rows->rgb.end(), strip.begin(), strip.end());
            // Swapping with an empty vector gives the strip's memory back at once, which clear
            // would not, so strips and joined rows are not both held in full.
            std::vector<uint8_t>().swap(strip);
        }
    });
    const bool joined = co_await std::move(join);
    co_return joined ? rows : nullptr;
}

namespace {

// A child of a tall layout as its strips need it: where it lies in the picture, in pixels from the top.
struct TallChild {
    engine::Ref<engine::Object> source;
    int index = 0;  // among the layout's children, the drawing order
    double top = 0, bottom = 0;
};

// The layout's active children from the highest up; none when the layout has no height on the screen.
std::vector<TallChild> TallChildren(const RectTransform& a_layout, double a_dPixelsPerWorld) {
    std::vector<TallChild> children;
    engine::Vec3 box[4];
    a_layout.GetWorldCorners(box);
    // Corner 1 is at the top and corner 0 at the bottom, and world y grows upwards, so distances
    // are taken from the top down. With the top at 5 and 100 pixels per world unit, a child
    // reaching from 4 down to 3 lies at 100 to 200.
    const double top = box[1].y;
    const engine::Object& layout = a_layout.object();
    for (size_t i = 0; i < layout.childCount(); ++i) {
        engine::Object* child = layout.GetChild(i);
        const RectTransform* rc = child ? RectTransform::Of(*child) : nullptr;
        if (!rc || !child->activeSelf()) continue;
        rc->GetWorldCorners(box);
        children.push_back({engine::Ref<engine::Object>(child), static_cast<int>(i),
                            (top - box[1].y) * a_dPixelsPerWorld, (top - box[0].y) * a_dPixelsPerWorld});
    }
    // The drawing loop stops at the first child that begins too low, which is right only in this
    // order. Equal tops keep their drawing order.
    std::stable_sort(children.begin(), children.end(),
                     [](const TallChild& a, const TallChild& b) { return a.top < b.top; });
    return children;
}

}  // namespace

namespace {

// Reads the top a_nLines of a drawn strip into RGB rows from the top, on a worker: the texture is its alone.
void ReadStrip(const engine::RenderTexture& a_strip, int a_nLines, std::vector<uint8_t>& a_out) {
    // Only a_nLines rows are read, counted from the upper edge: a strip 300 high with 100 lines
    // wanted starts at row 200. On failure a_out stays empty, which the worker takes as a failed
    // strip.
    const auto picture = engine::Texture2D::Create(a_strip.width(), a_nLines, engine::TextureFormat::RGB24);
    if (!picture || !engine::ReadPixels(a_strip, 0, a_strip.height() - a_nLines, a_strip.width(), a_nLines,
                                        *picture, 0, 0))
        return;
    // Texture rows go bottom first.
    const std::span<const uint8_t> raw = picture->rawData();
    const size_t row = static_cast<size_t>(a_strip.width()) * 3;
    a_out.resize(raw.size());
    // Turns the rows over: of 100 lines, output row 0 comes from texture row 99.
    for (int y = 0; y < a_nLines; ++y)
        std::copy_n(raw.data() + static_cast<size_t>(a_nLines - 1 - y) * row, row, a_out.data() + y * row);
}

}  // namespace

engine::FrameTask CameraCapture::OnCaptureTall(engine::Ref<RectTransform> a_layout, float a_fScale,
                                               int a_nWidth, int a_nHeight, std::shared_ptr<TallStrips> a_out,
                                               CopyHook a_onCopy) {
    // Without a set strip height the pixel budget is divided by the width, so wider pictures get
    // lower strips. Both inner limits keep the division and the result at 1 or above.
    const int wanted =
        m_nStripHeight > 0 ? m_nStripHeight : std::max(1, kStripPixels / std::max(a_nWidth, 1));
    // Relies on a height of at least 1, which the caller has checked; clamp needs its upper bound
    // not below the lower one.
    const int strip = std::clamp(wanted, 1, std::min(a_nHeight, engine::Texture2D::kMaxSide));
    ResetView();
    SetTextureSize(a_nWidth, strip, 24);
    co_await engine::NextFrame{};

    RectTransform* layout = a_layout.Get();
    RectTransform* view = View();
    const auto target = RenderTexture();
    if (!layout || !view || !target || target->width() != a_nWidth || target->height() != strip) {
        Log::Error(std::string("CameraCapture: ") + (!layout ? "the layout went away"
                                                     : !view ? "no capture view"
                                                             : "no render texture of its size"));
        co_return;
    }
    const float width = layout->width(), height = layout->height();
    engine::Vec3 box[4];
    layout->GetWorldCorners(box);
    // World units are turned into picture pixels: a layout 1000 high at scale 0.8 and 10 world
    // units tall has 80 pixels per unit.
    const double worldHeight = static_cast<double>(box[1].y) - box[0].y;
    const std::vector<TallChild> children =
        TallChildren(*layout, worldHeight > 0 ? static_cast<double>(height) * a_fScale / worldHeight : 0);
    // Every child as measured, in its place: rows destroyed and as many made again between two frames
    // leave the count as it was, but not these.
    std::vector<engine::Ref<engine::Object>> measured;
    measured.reserve(layout->object().childCount());
    // Inactive children are recorded here too, although they are not drawn, since the comparison
    // goes through all children by position.
    for (size_t i = 0; i < layout->object().childCount(); ++i)
        measured.emplace_back(layout->object().GetChild(i));
    const auto changed = [&measured](const engine::Object& a_layout) {
        if (a_layout.childCount() != measured.size()) return true;
        for (size_t i = 0; i < measured.size(); ++i)
            if (a_layout.GetChild(i) != measured[i].Get()) return true;
        return false;
    };
    // A frame of the layout's own size, without its components: the children are copied into it a few a
    // frame, each where it lies in the layout, and each only while a strip it meets is drawn. Hung from the
    // view's upper-left corner, so that moving it up by a strip brings the next one in.
    engine::Object* frame = engine::Object::Create(layout->object().name() + "(Strips)", &view->object());
    const engine::Ref<RectTransform> rc(RectTransform::Ensure(*frame));
    frame->SetLocalScale({a_fScale, a_fScale, 1});
    rc->SetAnchorMin({0, 1});
    rc->SetAnchorMax({0, 1});
    rc->SetPivot({0, 1});
    rc->SetSizeWithCurrentAnchors(0, width);
    rc->SetSizeWithCurrentAnchors(1, height);
    // The frame goes with whatever copies it still holds however the capture ends: nothing of it is left
    // in the view for the frames after.
    const engine::Ref<engine::Object> frameRef(frame);
    const auto dropFrame = [&frameRef] {
        if (engine::Object* f = frameRef.Get()) engine::Object::Destroy(f);
    };

    // A child's copy now in the frame: its place in the drawing order, the picture row where it
    // ends, and the frame in which it was made.
    struct Copy {
        engine::Ref<engine::Object> object;
        int index = 0;
        double bottom = 0;
        int64_t frame = 0;
    };
    std::vector<Copy> copies;
    // Only moves forward: the children before it were copied or passed over.
    size_t next = 0;
    const auto frameNow = [] {
        const engine::Engine* e = engine::Engine::current();
        return e ? e->frameCount() : 0;
    };
    int64_t placed = frameNow();
    // Rounded up so that a shorter last strip has its slot: 1000 rows in strips of 300 need 4, the
    // last with 100 rows. Done before any worker gets a reference to a slot.
    a_out->rgb.resize(static_cast<size_t>((a_nHeight + strip - 1) / strip));
    // One round per frame. top is the first picture row not drawn yet and moves on only after a
    // strip was drawn; the other rounds make copies or let them settle.
    for (int top = 0; top < a_nHeight;) {
        const int64_t now = frameNow();
        // Fetched anew in each round, as the layout may have been destroyed or refilled since the
        // last frame. Strips from before and after a change would not fit together, so the capture
        // is given up.
        layout = a_layout.Get();
        if (!rc || !layout || changed(layout->object())) {
            Log::Error("CameraCapture: the layout changed while it was drawn in strips");
            dropFrame();
            co_return;
        }
        // The children are sorted by their tops, so once the next one begins at or below this row,
        // no later one meets the strip either.
        const double bottom = static_cast<double>(top) + strip;
        // Every child this strip meets is copied, each laid out (and started) for two frames; and not in the
        // frame after the last strip, whose dropped copies make the interface's lists anew in it.
        const bool ready = (next == children.size() || children[next].top >= bottom) && now - placed >= 2 &&
                           std::all_of(copies.begin(), copies.end(),
                                       [now](const Copy& a_copy) { return now - a_copy.frame >= 2; });
        // A copy made in frame 10 lets its strip be drawn in frame 12 at the earliest, and the
        // same holds for a frame object moved in frame 10.
        if (ready) {
            // After the screen's drawing the interface's scene is current: drawing the strip then does
            // not gather the whole scene once more.
            co_await engine::EndOfFrame{};
            // The texture now belongs to this strip alone; the camera has a fresh one, so the next
            // strip can be drawn while a worker still reads this one.
            std::shared_ptr<engine::RenderTexture> drawn = RenderStripNow();
            if (!drawn) {
                dropFrame();
                co_return;
            }
            const int lines = std::min(strip, a_nHeight - top);
            // Read back on a worker: the pixels' conversion costs as much as drawing the strip.
            const size_t slot = static_cast<size_t>(top / strip);
            // The lambda shares ownership of the strips and owns the texture, so it can finish
            // even after the component or the waiting caller is gone.
            HProcManager::RunInThread([a_out, slot, lines, drawn = std::move(drawn)]() mutable {
                try {
                    ReadStrip(*drawn, lines, a_out->rgb[slot]);
                } catch (const std::bad_alloc&) {
                    // Running out of memory is turned into an empty slot, which the test below
                    // reports as a failure. Leaving by the exception would skip the count, and the
                    // capture would wait for this strip forever.
                    a_out->rgb[slot].clear();
                }
                drawn.reset();
                if (a_out->rgb[slot].empty()) a_out->failed = true;
                // Counted whatever happened: the capture waits for every strip.
                a_out->read.fetch_add(1);
            });
            top += lines;
            // What lies wholly above the next strip is done with.
            std::erase_if(copies, [&](const Copy& a_copy) {
                // A child across a border is kept. With strips of 300, one from 250 to 450 is
                // copied for the first strip, stays since 450 is beyond 300, and goes after the
                // second, at 600.
                if (a_copy.bottom > top) return false;
                if (engine::Object* object = a_copy.object.Get()) engine::Object::Destroy(object);
                return true;
            });
            // The frame's own scale does not apply to its position, so the picture row is used as
            // it is.
            rc->SetAnchoredPosition({0, static_cast<float>(top)});
            placed = now;
            if (top >= a_nHeight) {
                // Set only once the last strip is with its worker; all other ways out leave it
                // false and the caller returns null.
                a_out->drawn = true;
                dropFrame();
                break;
            }
        }
        // Copies for this strip and the next, a few a frame.
        const double ahead = static_cast<double>(top) + 2.0 * strip;
        for (int made = 0; made < kCopiesPerFrame && next < children.size() && children[next].top < ahead;
             ++next) {
            const TallChild& child = children[next];
            // Ends above the current strip, or has no height there; passing over it does not count
            // against the copies allowed per frame.
            if (child.bottom <= top) continue;
            engine::Object* source = child.source.Get();
            if (!source) {
                Log::Error("CameraCapture: the layout changed while it was drawn in strips");
                dropFrame();
                co_return;
            }
            engine::Object* copy = engine::Object::Instantiate(*source, frame);
            if (a_onCopy) a_onCopy(*source, *copy);
            // Drawn in the layout's order among the copies there are.
            int before = 0;
            // With copies of children 0 and 5 present, child 3 finds one lower index and goes
            // between them. Copies are made from the top down, so appending them could change what
            // covers what.
            for (const Copy& c : copies) before += c.index < child.index;
            copy->SetSiblingIndex(before);
            copies.push_back({engine::Ref<engine::Object>(copy), child.index, child.bottom, now});
            ++made;
        }
        co_await engine::NextFrame{};
    }
}

// Draws the view with whatever it holds and at the size the target already has; nothing is cleared
// or copied first.
void CameraCapture::CaptureTexture(TextureCallback a_cb) {
    if (!a_cb) return;
    StartFrameTask(OnCaptureTexture(std::move(a_cb)));
}

engine::FrameTask CameraCapture::OnCaptureTexture(TextureCallback a_cb) {
    auto rendering = RenderViewAsync();
    Texture texture = co_await rendering;
    a_cb(std::move(texture));
}

// The frame's wait lets changes just made to the view take effect before it is drawn.
engine::Task<CameraCapture::Texture> CameraCapture::RenderViewAsync() {
    co_await engine::NextFrame{};
    co_return RenderViewNow();
}

// Draws into the present target and gives that texture away, leaving an empty one of equal size
// and depth in its place.
std::shared_ptr<engine::RenderTexture> CameraCapture::RenderStripNow() {
    engine::CaptureCamera* capture = PreparedCaptureCamera();
    std::shared_ptr<engine::RenderTexture> target = capture ? capture->targetTexture() : nullptr;
    if (!target) {
        if (capture) Log::Error("CameraCapture: no render texture to capture");
        return nullptr;
    }
    // Made before drawing, so that on failure the camera still has its old target.
    auto next = engine::RenderTexture::Create(target->width(), target->height(), target->depth());
    if (!next || !capture->Render()) return nullptr;
    capture->SetTargetTexture(std::move(next));
    return target;
}

CameraCapture::Texture CameraCapture::RenderViewNow() {
    engine::CaptureCamera* capture = PreparedCaptureCamera();
    const auto target = capture ? capture->targetTexture() : nullptr;
    if (!target) {
        if (capture) Log::Error("CameraCapture: no render texture to capture");
        return nullptr;
    }
    // The active render texture is shared state and ReadPixels reads from it, so it is put back
    // however the drawing or reading ends.
    const auto previous = engine::RenderTexture::active();
    engine::RenderTexture::SetActive(target);
    Texture texture;
    if (capture->Render()) {
        texture = engine::Texture2D::Create(target->width(), target->height(), engine::TextureFormat::RGBA32);
        if (texture && engine::ReadPixels(0, 0, target->width(), target->height(), *texture, 0, 0))
            texture->Apply();
        else
            texture = nullptr;
    }
    engine::RenderTexture::SetActive(previous);
    return texture;
}

void CameraCapture::CaptureScreenAndSaveToStorage(StringCallback a_cb, float a_fResizeWidth,
                                                  float a_fResizeHeight, std::string a_strSavePath) {
    StartFrameTask(
        OnCaptureScreen(std::move(a_cb), a_fResizeWidth, a_fResizeHeight, std::move(a_strSavePath)));
}

engine::FrameTask CameraCapture::OnCaptureScreen(StringCallback a_cb, float a_fResizeWidth,
                                                 float a_fResizeHeight, std::string a_strSavePath) {
    // The screen can be read only once this frame has been drawn completely.
    co_await engine::EndOfFrame{};
    Texture texture = engine::ReadScreen(engine::TextureFormat::RGB24);
    if (!texture) {
        if (a_cb) a_cb("");
        co_return;
    }
    // Only shrinks: a limit of 0 or less is ignored, and so is one not below the picture's side. A
    // picture of 1920 x 1080 is resized for a width of 960, but not for 2560.
    if ((a_fResizeWidth > 0 && a_fResizeWidth < texture->width()) ||
        (a_fResizeHeight > 0 && a_fResizeHeight < texture->height()))
        HUtil::AutoResizeTexture(texture, a_fResizeWidth, a_fResizeHeight);
    SaveScreenCapture(std::move(texture), std::move(a_cb), std::move(a_strSavePath));
}

// Chooses and reserves a path, then hands the texture to the saver; the callback gets the path the
// saver reports, or an empty string when there is no texture.
void CameraCapture::SaveScreenCapture(Texture a_texture, StringCallback a_cb, std::string a_strSavePath) {
    if (!a_texture) {
        if (a_cb) a_cb("");
        return;
    }
    auto pathOf = [&a_strSavePath](const std::string& a_strName) {
        return a_strSavePath.empty() ? HResLoader::GetHomeDirPath(a_strName, kCaptureFolder)
                                     : a_strSavePath + "/" + a_strName;
    };
    const std::string name = ReserveCaptureName(pathOf);
    std::string reserved = pathOf(name);
    // Keeps its own copy of the reserved path, since the original is moved into the save below.
    // The reservation is released whatever result the saver reports, and before the caller's
    // callback runs.
    auto done = [reserved, cb = std::move(a_cb)](std::string a_strPath) {
        ReleasePath(reserved);
        if (cb) cb(std::move(a_strPath));
    };
    // The home folder's saver takes name and folder separately, the other one a full path; both
    // must end up at the path that was reserved.
    if (a_strSavePath.empty())
        HResLoader::SaveTextureToHomeDir(std::move(a_texture), name, kCaptureFolder, std::move(done),
                                         HResLoader::PNG);
    else
        HResLoader::SaveTextureToStorage(std::move(a_texture), std::move(reserved), std::move(done),
                                         HResLoader::PNG);
}

engine::FrameTask CameraCapture::WatchShortcuts() {
    // Has no end of its own: it runs until the frame task is stopped.
    for (;;) {
        if (const engine::Input* input = engine::Input::Current();
            input && input->GetKey(engine::KeyCode::LeftControl) && input->GetKey(engine::KeyCode::LeftAlt)) {
            if (input->GetKeyDown(engine::KeyCode::Alpha3) && SHORTCUT_CAPTURE_TARGET) {
                CaptureRectTransform(
                    SHORTCUT_CAPTURE_TARGET.Get(),
                    [this](Texture a_texture) { OnShortcutLayoutCaptured(a_texture); }, 1);
            } else if (input->GetKeyDown(engine::KeyCode::Alpha4)) {
                const engine::Engine* e = engine::Engine::current();
                // The limits are the screen's own size, so a picture read at that size is saved
                // without resizing.
                CaptureScreenAndSaveToStorage(
                    [](std::string a_strPath) { Log::Info("File Capture Path =>" + a_strPath); },
                    static_cast<float>(e->screen().width), static_cast<float>(e->screen().height),
                    UserFolder());
            }
        }
        co_await engine::NextFrame{};
    }
}

void CameraCapture::OnShortcutLayoutCaptured(Texture a_texture) {
    if (!a_texture) return;
    const std::string folder = UserFolder();
    // The path is built the same way here and inside the lambda, so the one reserved is the one
    // written and later released.
    const std::string path = folder + "/" + ReserveCaptureName([&folder](const std::string& a_strName) {
                                 return folder + "/" + a_strName;
                             });
    HResLoader::SaveTextureToStorage(
        std::move(a_texture), path,
        [path](std::string a_strPath) {
            ReleasePath(path);
            Log::Info("File Capture Path =>" + a_strPath);
        },
        HResLoader::PNG);
}

VESKO_COMPONENT(CameraCapture,
                .Field("_camera", &CameraCapture::_camera)
                    .Field("_rcView", &CameraCapture::_rcView)
                    .Field("USE_KEYBOARD_SHORTCUT_CAPTURE", &CameraCapture::USE_KEYBOARD_SHORTCUT_CAPTURE)
                    .Field("SHORTCUT_CAPTURE_TARGET", &CameraCapture::SHORTCUT_CAPTURE_TARGET)
                    .Method("ResetView", &CameraCapture::ResetView));

}  // namespace vesko
