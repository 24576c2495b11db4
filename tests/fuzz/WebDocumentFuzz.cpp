// libFuzzer target: any page text must be made into a document, laid out at any width and drawn without a
// crash; what the page is prepared into is valid UTF-8 within the size bound, and no address the page names
// reaches a loader unless it is http or https.
#include <cairo.h>
#include <litehtml/litehtml.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/engine/ui/web/WebDocumentContainer.h"
#include "platform/engine/ui/web/WebHtml.h"
#include "tests/fuzz/FuzzCheck.h"

using namespace vesko;

namespace {

bool IsWeb(const std::string& a_url) {
    return a_url.rfind("http://", 0) == 0 || a_url.rfind("https://", 0) == 0;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* a_data, std::size_t a_size) {
    fuzz::QuietLog();
    if (a_size < 1) return 0;
    const int width = 40 + a_data[0] * 4;
    const std::string_view html(reinterpret_cast<const char*>(a_data + 1), a_size - 1);

    const engine::PreparedHtml prepared = engine::PrepareHtml(html);
    if (prepared.html.size() > html.size() * 3 + 64 && prepared.notes.empty())
        fuzz::Fail("an unchanged page grew");
    if (engine::ValidUtf8(prepared.html) != prepared.html) fuzz::Fail("the prepared page is not UTF-8");

    engine::WebDocumentContainer container;
    engine::WebDocumentContainer::Hooks hooks;
    hooks.requestImage = [](const std::string& a_url) {
        if (!IsWeb(a_url)) fuzz::Fail("a picture that is not http or https was requested");
    };
    container.SetHooks(hooks);
    container.SetPageUrl("http://fuzz.test/dir/page.html");
    container.SetClientSize(width, 600);
    auto doc =
        litehtml::document::createFromString(prepared.html.c_str(), &container, &engine::WebMasterContext());
    for (const std::string& sheet : container.missingStyleSheets())
        if (!IsWeb(sheet)) fuzz::Fail("a style sheet that is not http or https was asked for");
    if (container.missingStyleSheets().size() > engine::WebDocumentContainer::kMaxStyleSheets)
        fuzz::Fail("more style sheets than the bound");
    if (!doc) return 0;
    doc->render(width);
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 64, 64);
    cairo_t* cr = cairo_create(surface);
    const litehtml::position clip(0, 0, width, 600);
    doc->draw(reinterpret_cast<litehtml::uint_ptr>(cr), 0, 0, &clip);
    cairo_destroy(cr);
    cairo_surface_destroy(surface);
    doc.reset();
    return 0;
}
