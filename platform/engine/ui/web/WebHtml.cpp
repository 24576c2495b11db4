/*
 * Bounds page text before litehtml gets it and supplies the shared context with the default
 * styles. PrepareHtml cuts the text by size, passes it through ValidUtf8, then checks nesting in
 * two stages. NaiveDepth counts tags in the plain text; when that count passes half the bound,
 * Gumbo parses the text, MaxDepth measures the tree and, if it is too deep, Serialize writes it
 * out again. The tree walks keep their own stacks, since the trees they get may be deep enough to
 * exhaust the call stack.
 */
#include "platform/engine/ui/web/WebHtml.h"

#include <gumbo.h>
#include <litehtml/litehtml.h>

#include <algorithm>
#include <cctype>
#include <memory>

namespace vesko::engine {

namespace {

// Our own defaults for unstyled HTML: block boxes, headings, lists, tables, and the elements that never show
// (scripts stay inert text that is not drawn).
constexpr const char* kMasterCss = R"CSS(
html, address, blockquote, body, dd, div, dl, dt, fieldset, form, frame, frameset, h1, h2, h3, h4, h5, h6,
noframes, ol, p, ul, center, dir, hr, menu, pre, article, aside, figcaption, figure, footer, header, main,
nav, section, details, summary { display: block; }
head, script, style, title, link, meta, noscript, template, base, param, area, datalist { display: none; }
body { margin: 8px; color: #000000; line-height: 1.4; }
p, blockquote, figure, dl, ul, ol, pre { margin-top: 1em; margin-bottom: 1em; }
blockquote, figure { margin-left: 40px; margin-right: 40px; }
h1 { font-size: 2em; margin-top: 0.67em; margin-bottom: 0.67em; font-weight: bold; }
h2 { font-size: 1.5em; margin-top: 0.83em; margin-bottom: 0.83em; font-weight: bold; }
h3 { font-size: 1.17em; margin-top: 1em; margin-bottom: 1em; font-weight: bold; }
h4 { margin-top: 1.33em; margin-bottom: 1.33em; font-weight: bold; }
h5 { font-size: 0.83em; margin-top: 1.67em; margin-bottom: 1.67em; font-weight: bold; }
h6 { font-size: 0.67em; margin-top: 2.33em; margin-bottom: 2.33em; font-weight: bold; }
b, strong, th { font-weight: bold; }
i, em, cite, var, dfn, address { font-style: italic; }
u, ins { text-decoration: underline; }
s, strike, del { text-decoration: line-through; }
a { color: #0645ad; text-decoration: underline; }
pre, code, kbd, samp, tt { font-family: monospace; }
pre { white-space: pre; }
small { font-size: 0.83em; }
big { font-size: 1.17em; }
sub { vertical-align: sub; font-size: 0.83em; }
sup { vertical-align: super; font-size: 0.83em; }
center { text-align: center; }
hr { border-style: inset; border-width: 1px; border-color: #999999; margin-top: 0.5em; margin-bottom: 0.5em; }
ul, ol, menu, dir { padding-left: 40px; }
ul, menu, dir { list-style-type: disc; }
ol { list-style-type: decimal; }
ul ul, ol ul { list-style-type: circle; }
ul ul ul, ol ul ul { list-style-type: square; }
li { display: list-item; }
dd { margin-left: 40px; }
img { display: inline-block; }
br { display: block; }
table { display: table; border-collapse: separate; border-spacing: 2px; }
thead { display: table-header-group; }
tbody { display: table-row-group; }
tfoot { display: table-footer-group; }
tr { display: table-row; }
td, th { display: table-cell; padding: 1px; }
caption { display: table-caption; text-align: center; }
input, button, select, textarea { display: inline-block; }
)CSS";

// Each node's depth (the root element's children are at 1), without recursion.
int MaxDepth(const GumboNode* a_root) {
    // A node still to be visited and its depth; the vector of these stands in for call frames.
    struct Item {
        const GumboNode* node;
        int depth;
    };
    std::vector<Item> stack{{a_root, 0}};
    int deepest = 0;
    while (!stack.empty()) {
        const Item item = stack.back();
        stack.pop_back();
        // Text nodes count as a level too: for <html><body>Hi the root is 0, body 1 and the text
        // 2, so the result is 2.
        deepest = std::max(deepest, item.depth);
        // Nodes keep their data in a union, and v.element is the valid member for these two types
        // alone; reading children from a text node would read its text fields as a vector.
        if (item.node->type != GUMBO_NODE_ELEMENT && item.node->type != GUMBO_NODE_TEMPLATE) continue;
        const GumboVector& children = item.node->v.element.children;
        for (unsigned i = 0; i < children.length; ++i)
            stack.push_back({static_cast<const GumboNode*>(children.data[i]), item.depth + 1});
    }
    return deepest;
}

// Works one input character at a time, so the & of an entity just written is not escaped again:
// a<b & c becomes a&lt;b &amp; c.
void AppendEscaped(std::string& a_out, std::string_view a_text, bool a_bAttribute) {
    for (char c : a_text) {
        switch (c) {
            case '&':
                a_out += "&amp;";
                break;
            case '<':
                a_out += "&lt;";
                break;
            case '>':
                a_out += "&gt;";
                break;
            case '"':
                // Serialize puts attribute values between double quotes, so a quote inside one
                // would end the value early; in text it can stay as it is.
                a_out += a_bAttribute ? "&quot;" : "\"";
                break;
            default:
                a_out += c;
        }
    }
}

// Serialize calls this for the start tag and again for the end tag of an element, so the result
// must depend on the element alone or the two would not match.
std::string TagName(const GumboElement& a_el) {
    if (a_el.tag != GUMBO_TAG_UNKNOWN) return gumbo_normalized_tagname(a_el.tag);
    // A copy, because gumbo_tag_from_original_text narrows the piece in place from the whole tag
    // text to the name. The piece points into the parsed text, which must still exist here.
    GumboStringPiece piece = a_el.original_tag;
    gumbo_tag_from_original_text(&piece);
    std::string name(piece.data ? piece.data : "", piece.data ? piece.length : 0);
    // An unknown name comes from the page, so characters that could break the written tag become
    // dashes: my:tag turns into my-tag. An element without source text has an empty name and is
    // written as span.
    for (char& c : name)
        if (!(std::isalnum(static_cast<unsigned char>(c)) || c == '-')) c = '-';
    return name.empty() ? std::string("span") : name;
}

// Elements that have no content and no end tag. Serialize writes no end tag for them and
// NaiveDepth does not count them, as nothing would ever take the count down again.
bool IsVoid(GumboTag a_tag) {
    switch (a_tag) {
        case GUMBO_TAG_AREA:
        case GUMBO_TAG_BASE:
        case GUMBO_TAG_BR:
        case GUMBO_TAG_COL:
        case GUMBO_TAG_EMBED:
        case GUMBO_TAG_HR:
        case GUMBO_TAG_IMG:
        case GUMBO_TAG_INPUT:
        case GUMBO_TAG_LINK:
        case GUMBO_TAG_META:
        case GUMBO_TAG_PARAM:
        case GUMBO_TAG_SOURCE:
        case GUMBO_TAG_TRACK:
        case GUMBO_TAG_WBR:
            return true;
        default:
            return false;
    }
}

// The parsed tree as HTML again, without recursion; elements below the depth bound lose their tags.
std::string Serialize(const GumboNode* a_root) {
    // The walk starts at the html element, so the page's own doctype is not part of it. Writing
    // one keeps the next parser in standards mode.
    std::string out = "<!DOCTYPE html>";
    struct Item {
        const GumboNode* node;
        int depth;
        bool close;  // the element's end tag
    };
    std::vector<Item> stack{{a_root, 0, false}};
    while (!stack.empty()) {
        const Item item = stack.back();
        stack.pop_back();
        const GumboNode* node = item.node;
        // An end tag waits on the stack below the element's children, so it comes up once all of
        // them have been written.
        if (item.close) {
            out += "</" + TagName(node->v.element) + ">";
            continue;
        }
        switch (node->type) {
            case GUMBO_NODE_TEXT:
            case GUMBO_NODE_WHITESPACE:
            case GUMBO_NODE_CDATA: {
                const GumboNode* parent = node->parent;
                // Parsers read the content of style and script as raw text and do not decode
                // entities there; escaped, the selector ul > li would reach the style parser as ul
                // &gt; li.
                const bool raw =
                    parent && parent->type == GUMBO_NODE_ELEMENT &&
                    (parent->v.element.tag == GUMBO_TAG_STYLE || parent->v.element.tag == GUMBO_TAG_SCRIPT);
                if (raw)
                    out += node->v.text.text;
                else
                    AppendEscaped(out, node->v.text.text, false);
                break;
            }
            case GUMBO_NODE_ELEMENT:
            case GUMBO_NODE_TEMPLATE: {
                const GumboElement& el = node->v.element;
                // The root is at 0, so with a bound of 256 an element at depth 257 loses its tags.
                // Its children are still pushed, one level deeper, so their elements lose their
                // tags as well while the text is kept.
                const bool keep = item.depth <= kMaxWebNestingDepth;
                if (keep) {
                    out += "<" + TagName(el);
                    for (unsigned i = 0; i < el.attributes.length; ++i) {
                        const auto* attr = static_cast<const GumboAttribute*>(el.attributes.data[i]);
                        out += " ";
                        out += attr->name;
                        out += "=\"";
                        AppendEscaped(out, attr->value, true);
                        out += "\"";
                    }
                    out += ">";
                    // Pushed before the children, hence popped after them. For <p>a<b>c</b></p>
                    // the stack then holds the end of p, b and a, and a is written first.
                    if (!IsVoid(el.tag)) stack.push_back({node, item.depth, true});
                }
                // Last child first, so that the first one is on top and the output keeps document
                // order. The test before the decrement also ends the loop at once for an element
                // without children.
                for (unsigned i = el.children.length; i-- > 0;)
                    stack.push_back(
                        {static_cast<const GumboNode*>(el.children.data[i]), item.depth + 1, false});
                break;
            }
            // Comments are dropped, as they show nothing.
            default:
                break;
        }
    }
    return out;
}

// The deepest pile of start tags less end tags in the text, without parsing: void and self-closed tags,
// comments and declarations do not count. An upper bound of the tree's depth for well-formed pages.
int NaiveDepth(std::string_view a_html) {
    // For <div><br><p>x</p></div> the depth goes to 1 at div, stays there at br, reaches 2 at p
    // and falls back to 0, so the result is 2.
    int depth = 0, deepest = 0;
    for (size_t i = a_html.find('<'); i != std::string_view::npos; i = a_html.find('<', i + 1)) {
        if (i + 1 >= a_html.size()) break;
        const char next = a_html[i + 1];
        if (next == '/') {
            // Stopped at zero, so that stray end tags are not set off against later start tags:
            // </b></b><i> still gives 1.
            depth = std::max(0, depth - 1);
            continue;
        }
        if (!std::isalpha(static_cast<unsigned char>(next))) continue;
        const size_t end = a_html.find('>', i);
        // With no > left from here on, no later < can form a whole tag either, so the scan ends.
        if (end == std::string_view::npos) break;
        // The character after < is a letter, so end is at least i + 2 and end - 1 stays inside the
        // tag.
        if (a_html[end - 1] == '/') continue;
        size_t nameEnd = i + 1;
        while (nameEnd < end && std::isalnum(static_cast<unsigned char>(a_html[nameEnd]))) ++nameEnd;
        // Gumbo's lookup wants a terminated string, which a view into the page is not; lower case
        // makes <BR> and <br> count alike.
        std::string name(a_html.substr(i + 1, nameEnd - i - 1));
        for (char& c : name) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        if (IsVoid(gumbo_tag_enum(name.c_str()))) continue;
        deepest = std::max(deepest, ++depth);
    }
    return deepest;
}

}  // namespace

// Checks one sequence at a time and either copies its bytes as they are or writes one replacement
// character.
std::string ValidUtf8(std::string_view a_text, bool* a_bReplaced) {
    std::string out;
    out.reserve(a_text.size());
    bool replaced = false;
    const auto* s = reinterpret_cast<const unsigned char*>(a_text.data());
    const size_t n = a_text.size();
    for (size_t i = 0; i < n;) {
        const unsigned char c = s[i];
        // The lead byte gives the length and the first bits of the value. Stray continuation
        // bytes, C0, C1 and F5 upwards match no branch, and the length of 0 marks them as wrong.
        size_t len = 0;
        uint32_t cp = 0;
        if (c < 0x80) {
            len = 1;
            cp = c;
        } else if (c >= 0xC2 && c <= 0xDF) {
            len = 2;
            cp = c & 0x1F;
        } else if (c >= 0xE0 && c <= 0xEF) {
            len = 3;
            cp = c & 0x0F;
        } else if (c >= 0xF0 && c <= 0xF4) {
            len = 4;
            cp = c & 0x07;
        }
        // The length is checked before any following byte is read, so a sequence cut off by the
        // end of the text is rejected without reading past it.
        bool ok = len > 0 && i + len <= n;
        // Each following byte adds six bits. For E2 82 AC the value starts at 2, becomes 2 * 64 +
        // 2 = 130, then 130 * 64 + 44 = 8364, which is U+20AC.
        for (size_t k = 1; ok && k < len; ++k) {
            if ((s[i + k] & 0xC0) != 0x80)
                ok = false;
            else
                cp = (cp << 6) | (s[i + k] & 0x3F);
        }
        // Overlong forms, surrogates and values past U+10FFFF are not UTF-8; NUL would end the text early.
        if (ok && ((len == 3 && cp < 0x800) || (len == 4 && (cp < 0x10000 || cp > 0x10FFFF)) ||
                   (cp >= 0xD800 && cp <= 0xDFFF) || cp == 0))
            ok = false;
        if (ok) {
            out.append(a_text.substr(i, len));
            i += len;
        } else {
            out += "\xEF\xBF\xBD";
            replaced = true;
            // Moves on by one byte, not by the expected length, so a good character after a broken
            // one survives: E2 82 41 gives two replacements and then A.
            ++i;
        }
    }
    if (a_bReplaced) *a_bReplaced = replaced;
    return out;
}

PreparedHtml PrepareHtml(std::string_view a_html) {
    PreparedHtml prepared;
    if (a_html.size() > kMaxWebPageBytes) {
        // The text is longer than the limit, so a_html[cut] exists. While it is a continuation
        // byte the cut moves back to that character's lead byte, which drops the whole character.
        // A three-byte character starting one byte before the limit moves the cut back by one.
        size_t cut = kMaxWebPageBytes;
        while (cut > 0 && (static_cast<unsigned char>(a_html[cut]) & 0xC0) == 0x80) --cut;
        a_html = a_html.substr(0, cut);
        prepared.notes.push_back("the page is larger than " + std::to_string(kMaxWebPageBytes) +
                                 " bytes and was cut");
    }
    bool replaced = false;
    // Comes after the cut. A replacement takes three bytes and may stand for one, so the size
    // bound holds for the input and not for this result.
    prepared.html = ValidUtf8(a_html, &replaced);
    if (replaced) prepared.notes.push_back("bytes that are not UTF-8 were replaced");

    // Nesting needs a start tag per level: a text whose start tags, less its end tags, never pile up to
    // half the bound cannot be too deep (the half leaves room for elements the parser adds or reopens).
    if (NaiveDepth(prepared.html) <= kMaxWebNestingDepth / 2) return prepared;
    // Reached when at least 129 start tags pile up, half the bound of 256 plus one. The tree
    // points into prepared.html, so that string must stay unchanged while the tree is read.
    GumboOutput* output =
        gumbo_parse_with_options(&kGumboDefaultOptions, prepared.html.data(), prepared.html.size());
    // Without a tree the text goes back with the size and UTF-8 steps applied.
    if (!output) return prepared;
    if (MaxDepth(output->root) > kMaxWebNestingDepth) {
        // Serialize builds its string in full before the assignment replaces the old text, which
        // TagName still reads. After this line the tree's source pieces must not be used.
        prepared.html = Serialize(output->root);
        prepared.notes.push_back("elements nest deeper than " + std::to_string(kMaxWebNestingDepth) +
                                 " levels; the deeper ones lost their tags");
    }
    // Frees the whole tree, with the same options and so the same allocator that made it.
    gumbo_destroy_output(&kGumboDefaultOptions, output);
    return prepared;
}

// The static is set up once, even if threads race for the first call, and the context keeps its
// address until the program ends, so callers may hold a pointer to it.
litehtml::context& WebMasterContext() {
    static const std::unique_ptr<litehtml::context> context = [] {
        auto c = std::make_unique<litehtml::context>();
        c->load_master_stylesheet(kMasterCss);
        return c;
    }();
    return *context;
}

}  // namespace vesko::engine
