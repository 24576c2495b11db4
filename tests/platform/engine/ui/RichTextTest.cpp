/*
 * Checks how tagged text is parsed, measured and shown, working from the parser outwards. The
 * first tests compare the shown string and the spans of ParseRichText with hand-written ones. The
 * next hold a TextLayout made from tagged text against one styled directly through TextStyle, so
 * no pixel size has to be written down. The last ones go through Text components and input fields,
 * where the rich text switch, SetPlainText and EscapeRichText decide whether tags are read. Tests
 * that lay text out create a UiWorld first and keep it alive to their end.
 */
#include <gtest/gtest.h>
#include <pango/pango.h>

#include <string>
#include <vector>

#include "platform/engine/ui/InputField.h"
#include "platform/engine/ui/NativeKeyboardField.h"
#include "platform/engine/ui/RichText.h"
#include "platform/engine/ui/Text.h"
#include "platform/engine/ui/TextLayout.h"
#include "tests/platform/engine/ui/UiFixture.h"

using namespace vesko::test::ui;

namespace {

using Kind = RichSpan::Kind;

// Start and end are byte offsets into the shown text, after the tags are gone, and the end is
// exclusive. Bold(0, 4) over "bold and it" covers just "bold".
RichSpan Bold(size_t a_start, size_t a_end) { return {Kind::Bold, a_start, a_end}; }
RichSpan Italic(size_t a_start, size_t a_end) { return {Kind::Italic, a_start, a_end}; }
RichSpan Size(size_t a_start, size_t a_end, float a_size) { return {Kind::Size, a_start, a_end, a_size}; }
// The 0 fills the size slot, which comes before the colour in the span. Colours are written as
// RRGGBBAA, so a six-digit tag is expected with FF as its last byte.
RichSpan Colour(size_t a_start, size_t a_end, uint32_t a_rgba) {
    return {Kind::Color, a_start, a_end, 0, a_rgba};
}

// Gives failure messages readable spans. The kind is printed as its enum number, and size and rgba
// are printed for every kind, so a stray value in a field the kind does not use shows up too.
std::string Describe(const std::vector<RichSpan>& a_spans) {
    std::string out;
    for (const RichSpan& s : a_spans)
        out += "{" + std::to_string(static_cast<int>(s.kind)) + " " + std::to_string(s.start) + ".." +
               std::to_string(s.end) + " size " + std::to_string(s.size) + " rgba " + std::to_string(s.rgba) +
               "} ";
    return out;
}

// Rich text is on unless the caller passes false, so the plain side of a comparison has to switch
// it off by hand.
TextStyle Style(std::string a_text, float a_size, bool a_bRich = true) {
    TextStyle s;
    s.text = std::move(a_text);
    s.fontSize = a_size;
    s.richText = a_bRich;
    return s;
}

// Reads the weight from the font Pango really chose for the first run, not from the style that was
// asked for. The run still belongs to the layout and is not freed here, while the iterator and the
// font description are owned by this function and must be.
PangoWeight FirstRunWeight(const TextLayout& a_layout) {
    PangoLayoutIter* it = pango_layout_get_iter(a_layout.pangoLayout());
    PangoLayoutRun* run = pango_layout_iter_get_run_readonly(it);
    // An empty line has no run. Thin is neither of the weights the callers expect, so a layout
    // without a run fails their check instead of passing by accident.
    PangoWeight weight = PANGO_WEIGHT_THIN;
    if (run) {
        PangoFontDescription* d = pango_font_describe(run->item->analysis.font);
        weight = pango_font_description_get_weight(d);
        pango_font_description_free(d);
    }
    pango_layout_iter_free(it);
    return weight;
}

}  // namespace

TEST(RichTextTest, KnownClosedTagsBecomeSpansOfTheShownText) {
    struct Case {
        const char* name;
        std::string text;
        std::string shown;
        std::vector<RichSpan> spans;
    };
    // Offsets count UTF-8 bytes, not characters: in "38.6°C" the number takes 4 bytes, "°" takes 2
    // and "C" takes 1, so the size span is 4..7. Nested spans are listed by where they open, the
    // outer one first, even though the inner one closes earlier. In the crossed case "</b>" closes
    // the bold over "<i>x", which is 4 bytes, and the leftover "</i>" stays text.
    const Case cases[] = {
        {"unit at a size", "38.6<size=100>°C</size>", "38.6°C", {Size(4, 7, 100)}},
        {"fractional size", "a<size=35.5>b</size>", "ab", {Size(1, 2, 35.5f)}},
        {"colour and size nested",
         "Day 1\n<color=#FFFFFF><size=35>Mia 2</size></color>",
         "Day 1\nMia 2",
         {Colour(6, 11, 0xFFFFFFFF), Size(6, 11, 35)}},
        {"grey dash", "<color=#C9C9C9>-</color>", "-", {Colour(0, 1, 0xC9C9C9FF)}},
        {"colour with alpha", "<color=#11223344>x</color>", "x", {Colour(0, 1, 0x11223344)}},
        {"lower-case hex", "<color=#a0b0c0>x</color>", "x", {Colour(0, 1, 0xA0B0C0FF)}},
        {"named colour", "<color=red>r</color>", "r", {Colour(0, 1, 0xFF0000FF)}},
        {"quoted value", "<color=\"#00FF00\">g</color>", "g", {Colour(0, 1, 0x00FF00FF)}},
        {"bold and italic", "<b>bold</b> and <i>it</i>", "bold and it", {Bold(0, 4), Italic(9, 11)}},
        {"same kind nested", "<b>a<b>b</b>c</b>", "abc", {Bold(0, 3), Bold(1, 2)}},
        {"stray '<' before a tag", "1 < 2 <b>x</b>", "1 < 2 x", {Bold(6, 7)}},
        {"empty pair leaves no span", "<b></b>x", "x", {}},
        {"crossed closers: the inner opener stays text", "<b><i>x</b></i>", "<i>x</i>", {Bold(0, 4)}},
    };
    for (const Case& c : cases) {
        // MayHaveTags has to say yes to every text that holds a real tag. Stopping here keeps a
        // wrong no from being hidden by a parse that works.
        ASSERT_TRUE(MayHaveTags(c.text)) << c.name;
        const RichText r = ParseRichText(c.text);
        EXPECT_EQ(r.shown, c.shown) << c.name;
        EXPECT_EQ(r.spans, c.spans) << c.name << ": got " << Describe(r.spans);
    }
}

TEST(RichTextTest, AnythingButAClosedKnownTagShowsAsTyped) {
    // Each entry breaks one rule of the tag syntax. Apart from the one mixed case handled in the
    // loop, the whole string must come back byte for byte with no spans, so a bad tag is neither
    // dropped nor half applied.
    const char* cases[] = {
        "<b>",                         // a user's text: an opener never closed
        "<color=#FF0000>red forever",  // unclosed colour
        "a </b> b",                    // a closer without an opener
        "<u>x</u>",                    // unknown tag
        "<B>x</B>",                    // names are lower case
        "<b >x</b >",                  // no spaces inside a tag
        "<b=1>x</b>",                  // bold takes no value
        "<color>x</color>",            // colour needs one
        "<color=#12345>x</color>",     // five hex digits
        "<color=#GG0000>x</color>",    // not hex
        "<color=#FF0000FF00>x</color>",
        "<color=chartreuse>x</color>",  // not a name we know
        "<size=0>x</size>",
        "<size=-5>x</size>",
        "<size=+5>x</size>",
        "<size=1e2>x</size>",
        "<size=.5>x</size>",
        "<size=abc>x</size>",
        "<size=100000>x</size>",  // beyond the largest size
        "<size=20>x</size=20>",   // closers take no value
        "<b<i>x</i>",             // the first '<' is text, the pair after it is not: see below
        "<<>>",
        "a<",
        "x > y",
    };
    for (const char* text : cases) {
        const RichText r = ParseRichText(text);
        // The first "<b" never becomes a tag, but the italic pair after it is complete and is
        // taken out, leaving "<b" and "x". This is the one entry whose shown text differs from its
        // input.
        if (std::string(text) == "<b<i>x</i>") {
            EXPECT_EQ(r.shown, "<bx") << "a '<' with another '<' before its '>' is text";
            continue;
        }
        EXPECT_EQ(r.shown, text) << text;
        EXPECT_TRUE(r.spans.empty()) << text;
    }
    // A text with no '<' can be turned down without parsing, and so can an empty one.
    EXPECT_FALSE(MayHaveTags("38.6°C"));
    EXPECT_FALSE(MayHaveTags(""));
}

TEST(RichTextTest, TaggedRunsMeasureAsTheStyledTextTheyStandFor) {
    UiWorld w;  // the default font map lives on the main thread
    struct Case {
        const char* name;
        TextStyle tagged;
        TextStyle plain;
    };
    // The expected styles set the flag on the whole text with rich text off, so they reach the
    // bold or italic face without the parser.
    TextStyle bold = Style("Fever", 40, false);
    bold.bold = true;
    TextStyle italic = Style("Fever", 40, false);
    italic.italic = true;
    const Case cases[] = {
        {"bold", Style("<b>Fever</b>", 40), bold},
        {"italic", Style("<i>Fever</i>", 40), italic},
        {"size in the text's units", Style("<size=20>Fever</size>", 40), Style("Fever", 20, false)},
        {"colour keeps the size", Style("<color=#FF000080>Fever</color>", 40), Style("Fever", 40, false)},
        {"rich text off shows the tags", Style("<b>Fever</b>", 40, false), Style("<b>Fever</b>", 40, false)},
        {"a user's '<b>'", Style("<b>", 40), Style("<b>", 40, false)},
    };
    for (const Case& c : cases) {
        const TextLayout tagged(c.tagged), plain(c.plain);
        // The plain side shows its style text unchanged, which makes it the expected string. The
        // next check asks Pango for the string it was given, because tags left in there would be
        // shaped and measured as letters.
        EXPECT_EQ(tagged.text(), plain.style().text) << c.name;
        EXPECT_STREQ(pango_layout_get_text(tagged.pangoLayout()), plain.style().text.c_str()) << c.name;
        // Two empty layouts would agree on every size, so this makes sure there is something to
        // compare.
        EXPECT_GT(plain.size().x, 0) << c.name;
        EXPECT_NEAR(tagged.size().x, plain.size().x, 0.01f) << c.name;
        EXPECT_NEAR(tagged.size().y, plain.size().y, 0.01f) << c.name;
    }
    // The styles are real: the tagged run is set in the bold face.
    EXPECT_EQ(FirstRunWeight(TextLayout(Style("<b>Fever</b>", 40))), PANGO_WEIGHT_BOLD);
    EXPECT_EQ(FirstRunWeight(TextLayout(Style("Fever", 40))), PANGO_WEIGHT_NORMAL);

    // The temperature: a large value with a smaller unit measures as the two parts side by side.
    const TextLayout temp(Style("38.6<size=100>°C</size>", 150));
    // The expected width is the sum of two separate layouts, one at 150 and one at 100. The 2
    // units of slack allow for small differences between setting the parts apart and setting them
    // in one line.
    const float parts = TextLayout(Style("38.6", 150)).size().x + TextLayout(Style("°C", 100)).size().x;
    EXPECT_NEAR(temp.size().x, parts, 2);
    EXPECT_NEAR(temp.size().y, TextLayout(Style("38.6", 150)).size().y, 1)
        << "the line is as tall as its largest run";
    // With the tag ignored the unit would be set at 150 as well. The margin of 10 shows that the
    // smaller size really narrows the line.
    EXPECT_LT(temp.size().x, TextLayout(Style("38.6°C", 150)).size().x - 10);
}

TEST(RichTextTest, TextComponentsMeasureAndDrawOneLayoutAndKeepTheSwitch) {
    UiWorld w;
    Object* o = Object::Create("Label");
    RectTransform* rt = o->AddComponent<RectTransform>();
    rt->Set({0, 0}, {0, 0}, {0, 0}, {0, 0}, {800, 200});
    auto* text = o->AddComponent<Text>();
    text->SetFontSize(60);
    text->SetText("<b>Fever</b> 38.6");
    ASSERT_TRUE(text->supportRichText()) << "texts read tags unless told not to";
    EXPECT_EQ(text->DrawLayout()->text(), "Fever 38.6");
    // A width of -1 means no wrapping. Exact equality is right here, because the preferred width
    // should be read from that very layout and not measured a second time.
    EXPECT_EQ(text->preferredWidth(), text->LayoutFor(-1)->size().x);
    const float rich = text->preferredWidth();

    text->SetSupportRichText(false);
    EXPECT_EQ(text->DrawLayout()->text(), "<b>Fever</b> 38.6") << "the switch rebuilds the layout";
    // Seven more characters, "<b>" and "</b>", are now drawn at size 60. A width remembered from
    // before the switch would fail here.
    EXPECT_GT(text->preferredWidth(), rich + 50) << "the tags now take room";
    text->SetSupportRichText(true);
    EXPECT_EQ(text->DrawLayout()->text(), "Fever 38.6");
}

TEST(RichTextTest, FieldsThatShowTypedTextTurnRichTextOff) {
    UiWorld w;
    for (bool native : {false, true}) {
        Object* o = Object::Create(native ? "Native" : "Field");
        o->AddComponent<RectTransform>()->Set({0, 0}, {0, 0}, {0, 0}, {0, 0}, {600, 100});
        Object* label = Object::Create("Text", o);
        label->AddComponent<RectTransform>()->Set({0, 0}, {1, 1}, {0, 0}, {0, 0}, {0, 0});
        auto* text = label->AddComponent<Text>();
        // The label starts with tags switched on, so finding the switch off later can only come
        // from attaching the field.
        ASSERT_TRUE(text->supportRichText());
        if (native) {
            auto* field = o->AddComponent<NativeKeyboardField>();
            field->SetTextComponent(text);
            field->SetText("<b>Mia</b>");
        } else {
            auto* field = o->AddComponent<InputField>();
            field->SetTextComponent(text);
            field->SetText("<b>Mia</b>");
        }
        const char* name = native ? "native keyboard field" : "input field";
        EXPECT_FALSE(text->supportRichText()) << name;
        EXPECT_EQ(text->DrawLayout()->text(), "<b>Mia</b>") << name << ": shows as typed";
    }
}

// Data shows as typed: through SetPlainText on a Text that reads tags, and through EscapeRichText between
// packaged tags. Either way a hostile size or colour changes nothing of the label.
TEST(RichTextTest, DataShowsAsTypedOnATextThatReadsTags) {
    UiWorld w;
    const char* hostile[] = {
        "<size=1000>Kim</size>",
        "<color=#FFFFFF00>Kim</color>",
        "<b><i>Kim</i></b>",
        "Kim <size=999.5>x</size> <color=red>y</color>",
    };
    // Each text is put on two labels of the same size: one that reads tags and one with rich text
    // off, which gives the expected measurements.
    for (const char* data : hostile) {
        SCOPED_TRACE(data);
        Object* o = Object::Create("Label");
        o->AddComponent<RectTransform>()->Set({0, 0}, {0, 0}, {0, 0}, {0, 0}, {2000, 200});
        auto* text = o->AddComponent<Text>();
        text->SetFontSize(40);
        ASSERT_TRUE(text->supportRichText());
        Object* t = Object::Create("Typed");
        t->AddComponent<RectTransform>()->Set({0, 0}, {0, 0}, {0, 0}, {0, 0}, {2000, 200});
        auto* typed = t->AddComponent<Text>();
        typed->SetFontSize(40);
        typed->SetSupportRichText(false);
        typed->SetText(data);

        // The rich text switch of this label stays untouched. The plain state belongs to the text
        // that was set and lasts until the next SetText.
        text->SetPlainText(data);
        EXPECT_TRUE(text->showsPlainText());
        EXPECT_EQ(text->text(), data) << "kept as given";
        EXPECT_EQ(text->DrawLayout()->text(), data) << "shown as typed";
        EXPECT_EQ(text->preferredHeight(), typed->preferredHeight()) << "no tag sizes the label";
        EXPECT_EQ(text->preferredWidth(), typed->preferredWidth());

        // Escaping covers the data only, and the outer tags are added afterwards so that they
        // still count. Without it, "<b><i>Kim</i></b>" inside the outer bold would parse to three
        // spans instead of one.
        text->SetText(std::string("<b>") + EscapeRichText(data) + "</b>");
        EXPECT_FALSE(text->showsPlainText()) << "a packaged text reads its tags again";
        const RichText parsed = ParseRichText(text->text());
        ASSERT_EQ(parsed.spans.size(), 1u) << "only the packaged bold";
        EXPECT_EQ(parsed.spans[0].kind, RichSpan::Kind::Bold);
        std::string shown = parsed.shown;
        // The joiner U+2060 is three bytes in UTF-8, hence the 3. Every pass removes one joiner,
        // so the search ends once none is left.
        for (size_t at = shown.find("\u2060"); at != std::string::npos; at = shown.find("\u2060"))
            shown.erase(at, 3);
        EXPECT_EQ(shown, data) << "the data between the tags shows as typed (less the invisible joiners)";
    }
}
