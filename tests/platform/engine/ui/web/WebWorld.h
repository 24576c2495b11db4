#pragma once

#include <algorithm>
#include <atomic>
#include <chrono>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "platform/engine/media/Texture2D.h"
#include "platform/engine/render/Sprites.h"
#include "platform/engine/ui/web/WebView.h"
#include "tests/platform/engine/render/RenderFixture.h"

namespace vesko::test {

// A rendered screen at scale 1 with one web view over it, whose page fetcher and image source are fakes
// that answer at once from tables and record every address they were asked for.
struct WebWorld : RenderWorld {
    engine::WebView* view = nullptr;
    std::map<std::string, engine::WebPageReply> pages;
    std::vector<std::string> fetched;
    std::map<std::string, engine::SpriteHandle> pictures;
    std::vector<std::string> pictureRequests;
    std::vector<int64_t> pictureLimits;  // the pixels each picture was asked with
    int picturesAsked = 0;               // asked and not answered
    int mostPicturesAsked = 0;
    std::vector<std::pair<std::string, std::string>> events;
    int screenHeight = 0;
    // While false, pictures are held back until it turns true.
    std::atomic<bool> picturesFree{true};

    explicit WebWorld(int a_nWidth = 400, int a_nHeight = 600)
        : RenderWorld(a_nWidth, a_nHeight), screenHeight(a_nHeight) {
        engine::WebView::SetPageFetcher([this](std::string a_strUrl, size_t a_nLimit) {
            return Fetch(this, std::move(a_strUrl), a_nLimit);
        });
        engine::WebView::SetImageSource([this](std::string a_strUrl, engine::WebPictureLimit a_limit) {
            return Picture(this, std::move(a_strUrl), a_limit);
        });
        engine::Object* o = engine::Object::Create("WebView", canvasObject);
        view = o->AddComponent<engine::WebView>();
        Place(o, {0, 0, static_cast<float>(a_nWidth), static_cast<float>(a_nHeight)});
        auto record = [this](const char* a_kind) {
            return [this, a_kind](const std::string& a_strText) { events.emplace_back(a_kind, a_strText); };
        };
        view->Init(record("message"), record("error"), record("httpError"), record("loaded"),
                   record("started"));
    }
    ~WebWorld() {
        engine::WebView::SetPageFetcher({});
        engine::WebView::SetImageSource({});
    }

    void Page(const std::string& a_strUrl, std::string a_strHtml) {
        engine::WebPageReply reply;
        reply.ok = true;
        reply.status = 200;
        reply.body = std::move(a_strHtml);
        pages[a_strUrl] = std::move(reply);
    }
    void Show(const std::string& a_strHtml, const std::string& a_strBase = "") {
        view->LoadHtml(a_strHtml, a_strBase);
        Settle();
    }
    // Until a page being made on a worker is shown, then the frames drawing it takes.
    void Settle() {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        while (view->parsing() && std::chrono::steady_clock::now() < deadline) {
            te.StepFrame();
            std::this_thread::yield();
        }
        te.StepFrames(3);
    }
    int Count(const char* a_kind) const {
        int n = 0;
        for (const auto& e : events) n += e.first == a_kind;
        return n;
    }

    // A picture of one colour.
    static engine::SpriteHandle Solid(engine::Color32 a_c, int a_nW, int a_nH) {
        auto t = engine::Texture2D::Create(a_nW, a_nH, engine::TextureFormat::RGBA32);
        for (int y = 0; y < a_nH; ++y)
            for (int x = 0; x < a_nW; ++x) t->SetPixel(x, y, engine::ToColor(a_c));
        t->Apply();
        return engine::CreateSprite(*t);
    }

    // Pixels in the screen block (y up) darker than mid grey.
    int Ink(engine::Rect a_block) const {
        int n = 0;
        for (int y = static_cast<int>(a_block.y); y < static_cast<int>(a_block.yMax()); ++y)
            for (int x = static_cast<int>(a_block.x); x < static_cast<int>(a_block.xMax()); ++x) {
                const engine::Color32 c = At(x, y);
                n += c.r + c.g + c.b < 3 * 128;
            }
        return n;
    }
    // The block's ink as a page position: a_nTop pixels below the top of the screen.
    int InkFromTop(int a_nX, int a_nTop, int a_nW, int a_nH) const {
        const int height = screenHeight;
        return Ink({static_cast<float>(a_nX), static_cast<float>(height - a_nTop - a_nH),
                    static_cast<float>(a_nW), static_cast<float>(a_nH)});
    }
    engine::Color32 AtFromTop(int a_nX, int a_nTop) const { return At(a_nX, screenHeight - 1 - a_nTop); }

private:
    static engine::Task<engine::WebPageReply> Fetch(WebWorld* a_w, std::string a_strUrl, size_t a_nLimit) {
        a_w->fetched.push_back(a_strUrl);
        engine::WebPageReply reply;
        if (const auto it = a_w->pages.find(a_strUrl); it != a_w->pages.end()) {
            reply = it->second;
        } else {
            reply.status = 404;
            reply.error = "status 404";
        }
        if (reply.body.size() > a_nLimit) {
            reply.body.resize(a_nLimit);
            reply.cut = true;
        }
        co_return reply;
    }
    static engine::Task<engine::SpriteHandle> Picture(WebWorld* a_w, std::string a_strUrl,
                                                      engine::WebPictureLimit a_limit) {
        a_w->pictureRequests.push_back(a_strUrl);
        a_w->pictureLimits.push_back(a_limit.maxPixels);
        a_w->mostPicturesAsked = std::max(a_w->mostPicturesAsked, ++a_w->picturesAsked);
        if (!a_w->picturesFree.load()) co_await engine::WaitFlag(a_w->picturesFree);
        --a_w->picturesAsked;
        const auto it = a_w->pictures.find(a_strUrl);
        co_return it != a_w->pictures.end() ? it->second : nullptr;
    }
};

}  // namespace vesko::test
