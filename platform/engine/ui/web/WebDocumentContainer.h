#pragma once

#include <litehtml/html.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "platform/engine/ui/Sprite.h"
#include "platform/engine/ui/web/WebAddress.h"
#include "platform/engine/ui/web/WebPicture.h"

typedef struct _cairo cairo_t;
typedef struct _cairo_surface cairo_surface_t;
typedef struct _PangoLayout PangoLayout;

namespace vesko::engine {

class TextLayout;

// What the layout engine asks of us, on Cairo and Pango: fonts made, measured and drawn with the families
// and metrics of every other text (TextLayout), backgrounds, borders, list markers, pictures, clips, the
// client box, media features, the language, the caption, the base address and text transforms. The drawing
// context handed through litehtml's uint_ptr is a cairo_t in page pixels. Every address a page names goes
// through ResolveWebAddress first; what it refuses is reported and never loaded. One thread at a time: the
// main thread, or a worker making a page (see RemakeFonts).
class WebDocumentContainer : public litehtml::document_container {
public:
    static constexpr size_t kMaxStyleSheets = 16;
    // A page's budget for pictures: the addresses it may ask for, and the pixels of the pictures it takes as
    // they come decoded (16 Mi: four of 2048 x 2048). Beyond either the rest are left out
    // (drawn as nothing) with one log line.
    static constexpr size_t kMaxPictures = 100;
    static constexpr int64_t kMaxPicturePixels = int64_t{16} << 20;

    struct Hooks {
        // An http(s) picture the page needs and nobody has asked for yet.
        std::function<void(const std::string& a_strUrl)> requestImage;
        // An address the rule refused; a_strWhat says where it came from ("picture", "style sheet", ...).
        std::function<void(const std::string& a_strWhat, const std::string& a_strRef, const WebTarget&)>
            refused;
        // A link the user followed, as written and resolved (a fetch, a fragment or a refusal).
        std::function<void(const std::string& a_strRef, const WebTarget&)> anchorClick;
    };

    WebDocumentContainer();
    ~WebDocumentContainer();
    WebDocumentContainer(const WebDocumentContainer&) = delete;
    WebDocumentContainer& operator=(const WebDocumentContainer&) = delete;

    void SetHooks(Hooks a_hooks) { m_hooks = std::move(a_hooks); }
    // The hooks set before, for putting them back.
    Hooks SwapHooks(Hooks a_hooks) {
        std::swap(m_hooks, a_hooks);
        return a_hooks;
    }
    // A page may be made on a worker (nothing else using the container meanwhile); its fonts are then made
    // again on the thread that draws, with the same style and so the same metrics, so that no Pango object
    // of the worker's font map is used there.
    void RemakeFonts();
    // The address of the page: the base of its relative addresses until the page names another one.
    void SetPageUrl(const std::string& a_strUrl);
    const std::string& baseUrl() const { return m_strBaseUrl; }
    const std::string& caption() const { return m_strCaption; }
    void SetClientSize(int a_nWidth, int a_nHeight);
    void SetDeviceSize(int a_nWidth, int a_nHeight);
    void SetLanguage(std::string a_strLanguage) { m_strLanguage = std::move(a_strLanguage); }

    // Style sheets: the page names them while it is made; those not at hand are listed (at most
    // kMaxStyleSheets in all) so the owner can fetch them and make the page again.
    void SetStyleSheet(const std::string& a_strUrl, std::string a_strText);
    const std::vector<std::string>& missingStyleSheets() const { return m_missingSheets; }
    void ClearMissingStyleSheets() { m_missingSheets.clear(); }

    // Pictures by absolute address: none marks one that could not be had (drawn as nothing). The page lays
    // a picture out at its own size (a_nWidth x a_nHeight; 0: its pixels'), which may be larger than its
    // pixels when it was decoded scaled down.
    void SetImage(const std::string& a_strUrl, const std::shared_ptr<const PixelData>& a_pixels,
                  int a_nWidth = 0, int a_nHeight = 0);
    bool HasImage(const std::string& a_strUrl) const;
    size_t imageCount() const { return m_images.size(); }
    // The pixels of every picture as kept now; for tests.
    int64_t keptPicturePixels() const;
    // What the pixel budget has left for more pictures.
    int64_t picturePixelsLeft() const { return std::max<int64_t>(0, kMaxPicturePixels - m_nPicturePixels); }
    std::pair<int, int> keptPictureSize(const std::string& a_strUrl) const;
    // Device pixels to a page pixel in the drawing that follows; pictures are kept at their shown size in
    // these.
    void SetPictureScale(double a_fScale);
    // Walks the laid-out page once without drawing to learn where each picture is shown, and shrinks the
    // pictures taken since to that size. Does nothing while no picture waits for it.
    void FitPictures(litehtml::document& a_doc);

    // litehtml::document_container
    litehtml::uint_ptr create_font(const litehtml::tchar_t* faceName, int size, int weight,
                                   litehtml::font_style italic, unsigned int decoration,
                                   litehtml::font_metrics* fm) override;
    void delete_font(litehtml::uint_ptr hFont) override;
    int text_width(const litehtml::tchar_t* text, litehtml::uint_ptr hFont) override;
    void draw_text(litehtml::uint_ptr hdc, const litehtml::tchar_t* text, litehtml::uint_ptr hFont,
                   litehtml::web_color color, const litehtml::position& pos) override;
    int pt_to_px(int pt) const override;
    int get_default_font_size() const override { return 16; }
    const litehtml::tchar_t* get_default_font_name() const override { return TextLayoutFamilies(); }
    void draw_list_marker(litehtml::uint_ptr hdc, const litehtml::list_marker& marker) override;
    void load_image(const litehtml::tchar_t* src, const litehtml::tchar_t* baseurl,
                    bool redraw_on_ready) override;
    void get_image_size(const litehtml::tchar_t* src, const litehtml::tchar_t* baseurl,
                        litehtml::size& sz) override;
    void draw_background(litehtml::uint_ptr hdc, const litehtml::background_paint& bg) override;
    void draw_borders(litehtml::uint_ptr hdc, const litehtml::borders& borders,
                      const litehtml::position& draw_pos, bool root) override;
    void set_caption(const litehtml::tchar_t* caption) override;
    void set_base_url(const litehtml::tchar_t* base_url) override;
    void link(const std::shared_ptr<litehtml::document>&, const litehtml::element::ptr&) override {}
    void on_anchor_click(const litehtml::tchar_t* url, const litehtml::element::ptr& el) override;
    void set_cursor(const litehtml::tchar_t*) override {}
    void transform_text(litehtml::tstring& text, litehtml::text_transform tt) override;
    void import_css(litehtml::tstring& text, const litehtml::tstring& url,
                    litehtml::tstring& baseurl) override;
    void set_clip(const litehtml::position& pos, const litehtml::border_radiuses& bdr_radius, bool valid_x,
                  bool valid_y) override;
    void del_clip() override;
    void get_client_rect(litehtml::position& client) const override;
    std::shared_ptr<litehtml::element> create_element(const litehtml::tchar_t*, const litehtml::string_map&,
                                                      const std::shared_ptr<litehtml::document>&) override {
        return nullptr;
    }
    void get_media_features(litehtml::media_features& media) const override;
    void get_language(litehtml::tstring& language, litehtml::tstring& culture) const override;
    void split_text(const char* text, const std::function<void(const litehtml::tchar_t*)>& on_word,
                    const std::function<void(const litehtml::tchar_t*)>& on_space) override;

private:
    struct Font;
    struct Clip {
        litehtml::position pos;
        bool validX = true, validY = true;
    };

    static const char* TextLayoutFamilies();
    WebTarget Resolve(const litehtml::tchar_t* a_base, const litehtml::tchar_t* a_ref) const;
    // The picture of the address when it came (has a surface), or none.
    const WebPicture* FindPicture(const litehtml::tchar_t* a_base, const litehtml::tchar_t* a_ref) const;
    WebPicture* FindPicture(const litehtml::tchar_t* a_base, const litehtml::tchar_t* a_ref);
    // Clips the context to every clip box set now; the caller saves and restores around it.
    void ApplyClips(cairo_t* a_cr) const;
    void LogOnce(const std::string& a_strCause, const std::string& a_strLine);

    Hooks m_hooks;
    std::string m_strPageUrl;
    std::string m_strBaseUrl;
    std::string m_strCaption;
    std::string m_strLanguage = "en";
    int m_nClientWidth = 0, m_nClientHeight = 0;
    int m_nDeviceWidth = 0, m_nDeviceHeight = 0;
    std::vector<std::unique_ptr<Font>> m_fonts;  // a handle is an index plus one
    std::unordered_map<std::string, WebPicture> m_images;
    int64_t m_nPicturePixels = 0;  // decoded pixels taken so far
    double m_fPictureScale = 1;
    bool m_bPicturesToFit = false;
    std::unordered_map<std::string, std::string> m_sheets;
    std::vector<std::string> m_missingSheets;
    std::vector<Clip> m_clips;
    std::set<std::string> m_logged;
};

}  // namespace vesko::engine
