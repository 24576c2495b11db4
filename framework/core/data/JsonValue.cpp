/*
 * Reads lenient JSON text into a JsonValue in one forward pass, without recursion. Run sorts the
 * bytes by class: plain text gathers in a pending token, a colon turns that token into the pending
 * name, and a comma or closing bracket stores it as an item of the innermost open container. Open
 * and Close keep the stack of open containers, and Close settles repeated names once an object is
 * complete. Items point to each other by index and to their text by offset, so both buffers may
 * grow freely. The caller receives the value only after quotes and brackets have proved balanced.
 */
#include "framework/core/data/JsonValue.h"

#include <array>
#include <charconv>
#include <unordered_map>

#include "framework/core/data/HKeyValueDataNode.h"
#include "framework/core/data/HString.h"

namespace vesko {

namespace {

// Classes for bytes outside quotes. kOrdinary must stay 0, because MakeClasses leaves unlisted
// bytes at zero.
enum CharClass : std::uint8_t {
    kOrdinary,
    kOpenObject,
    kOpenArray,
    kClose,
    kColon,
    kComma,
    kQuote,
    kLineBreak,
    kBlank,
    kBackslash,
    kSlash,
    kBomLead,
};

constexpr std::array<std::uint8_t, 256> MakeClasses() {
    std::array<std::uint8_t, 256> t{};
    t['{'] = kOpenObject;
    t['['] = kOpenArray;
    t['}'] = kClose;
    t[']'] = kClose;
    t[':'] = kColon;
    t[','] = kComma;
    t['"'] = kQuote;
    t['\r'] = kLineBreak;
    t['\n'] = kLineBreak;
    t[' '] = kBlank;
    t['\t'] = kBlank;
    t['\\'] = kBackslash;
    t['/'] = kSlash;
    // Other UTF-8 characters start with this byte too, so Run checks the next two bytes before it
    // skips a mark.
    t[0xEF] = kBomLead;
    return t;
}
constexpr std::array<std::uint8_t, 256> kClasses = MakeClasses();

// Bytes that end a run inside quotes. Blanks and brackets are absent, so a string keeps them as
// text.
constexpr std::array<bool, 256> MakeStringStops() {
    std::array<bool, 256> t{};
    t['"'] = t['\\'] = t['\r'] = t['\n'] = true;
    return t;
}
constexpr std::array<bool, 256> kStringStops = MakeStringStops();

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// Folds ASCII letters of a_token only; a_lower must already be in lower case.
bool EqualsLower(std::string_view a_token, std::string_view a_lower) {
    if (a_token.size() != a_lower.size()) return false;
    for (size_t i = 0; i < a_token.size(); ++i) {
        char c = a_token[i];
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
        if (c != a_lower[i]) return false;
    }
    return true;
}

// Expects a code point up to 0x10FFFF that is no surrogate; Escape replaces those first. Example:
// 0x20AC takes the three-byte branch and gives E2 82 AC.
void AppendUtf8(std::string& a_out, std::uint32_t a_cp) {
    if (a_cp < 0x80) {
        a_out += static_cast<char>(a_cp);
    } else if (a_cp < 0x800) {
        a_out += static_cast<char>(0xC0 | (a_cp >> 6));
        a_out += static_cast<char>(0x80 | (a_cp & 0x3F));
    } else if (a_cp < 0x10000) {
        a_out += static_cast<char>(0xE0 | (a_cp >> 12));
        a_out += static_cast<char>(0x80 | ((a_cp >> 6) & 0x3F));
        a_out += static_cast<char>(0x80 | (a_cp & 0x3F));
    } else {
        a_out += static_cast<char>(0xF0 | (a_cp >> 18));
        a_out += static_cast<char>(0x80 | ((a_cp >> 12) & 0x3F));
        a_out += static_cast<char>(0x80 | ((a_cp >> 6) & 0x3F));
        a_out += static_cast<char>(0x80 | (a_cp & 0x3F));
    }
}

// Four hexadecimal digits at p, or -1.
int ReadHex4(const char* p, const char* end) {
    if (end - p < 4) return -1;
    int value = 0;
    for (int i = 0; i < 4; ++i) {
        const char c = p[i];
        value <<= 4;
        if (c >= '0' && c <= '9') {
            value |= c - '0';
        } else if (c >= 'a' && c <= 'f') {
            value |= c - 'a' + 10;
        } else if (c >= 'A' && c <= 'F') {
            value |= c - 'A' + 10;
        } else {
            return -1;
        }
    }
    return value;
}

// The node text of an unquoted number token, or false when the token is no number. Numbers take the general
// format with at most 15 significant digits, except that a plain integer keeps all its digits (64-bit ids and
// long codes must survive).
bool FormatNumber(std::string_view a_token, std::string& a_out) {
    if (a_token.empty()) return false;
    const char first = a_token[0];
    // Keeps words away from the double parser, so they stay strings.
    if (!IsDigit(first) && first != '.' && first != '+' && first != '-') return false;
    size_t i = 0;
    bool negative = false;
    if (first == '+' || first == '-') {
        negative = first == '-';
        ++i;
    }
    const size_t intStart = i;
    while (i < a_token.size() && IsDigit(a_token[i])) ++i;
    const std::string_view intPart = a_token.substr(intStart, i - intStart);
    if (i == a_token.size()) {
        if (intPart.empty()) return false;
        // Stops before the last digit, so "007" becomes "7" and "000" becomes "0". A plus sign is
        // dropped, a minus sign kept.
        size_t lead = 0;
        while (lead + 1 < intPart.size() && intPart[lead] == '0') ++lead;
        a_out.clear();
        if (negative) a_out += '-';
        a_out.append(intPart.substr(lead));
        return true;
    }
    if (a_token[i] == '.') {
        const size_t fracStart = ++i;
        while (i < a_token.size() && IsDigit(a_token[i])) ++i;
        const std::string_view frac = a_token.substr(fracStart, i - fracStart);
        // A fraction ending in 0, such as "1.50", is not yet in general format and takes the way
        // through a double below.
        if (i == a_token.size() && !frac.empty() && frac.back() != '0') {
            // Up to 15 significant digits survive a trip through a double unchanged, so the token already
            // is its general-format text once leading zeros are gone.
            size_t lead = 0;
            while (lead < intPart.size() && intPart[lead] == '0') ++lead;
            const std::string_view intSig = intPart.substr(lead);
            if (!intSig.empty()) {
                // Leading zeros don't count: "0012.5" has three significant digits and becomes
                // "12.5".
                if (intSig.size() + frac.size() <= 15) {
                    a_out.clear();
                    if (negative) a_out += '-';
                    a_out.append(intSig).append(".").append(frac);
                    return true;
                }
            } else {
                size_t zeros = 0;
                while (zeros < frac.size() && frac[zeros] == '0') ++zeros;
                // General format turns to an exponent below 0.0001. ".000123" has three zeros and
                // becomes "0.000123"; with a fourth zero the token goes through ToDtoa instead.
                if (zeros <= 3 && frac.size() - zeros <= 15) {
                    a_out.clear();
                    if (negative) a_out += '-';
                    a_out.append("0.").append(frac);
                    return true;
                }
            }
        }
    }
    // Exponents, trailing zeros and long fractions end up here. When parsing fails, a_out is
    // untouched and MakeScalar keeps the token's own characters.
    const auto value = HString::TryParseDouble(a_token, false);
    if (!value) return false;
    a_out = HString::ToDtoa(*value);
    return true;
}

}  // namespace

// Holds the state of one parse. Run does not reset the flags, so a reader serves for a single
// call.
class JsonReader {
public:
    explicit JsonReader(std::string_view a_strText) : m_src(a_strText) {}

    bool Run(JsonValue& a_out, std::string& a_error);

private:
    using Kind = JsonValue::Kind;
    using Item = JsonValue::Item;
    // An open container: its item index, its last linked child (kNone while it has none) and the
    // number of children so far. Keeping the last child makes appending constant-time.
    struct Frame {
        std::uint32_t item;
        std::uint32_t last;
        std::uint32_t count;
        bool isObject;
    };

    // Returns false so that callers can fail in one statement. a_pos must point into m_src or to
    // its end, as the offset is the distance from its start.
    bool Fail(std::string a_error, const char* a_pos) {
        m_error = std::move(a_error) + " at byte " + std::to_string(a_pos - m_src.data());
        return false;
    }
    std::uint32_t Store(std::string_view a_text) {
        const auto offset = static_cast<std::uint32_t>(m_value.m_text.size());
        m_value.m_text.append(a_text);
        return offset;
    }
    // Appends a stored item to the innermost container. The stack must not be empty, and m_name
    // must still hold the member's name, so callers reset the token afterwards.
    void Link(std::uint32_t a_nItem) {
        Frame& frame = m_stack.back();
        Item& item = m_value.m_items[a_nItem];
        if (frame.isObject) {
            item.nameOffset = Store(m_name);
            item.nameLength = static_cast<std::uint32_t>(m_name.size());
        }
        // The container points to its first child; later children hang on the sibling before them.
        if (frame.last == JsonValue::kNone) {
            m_value.m_items[frame.item].first = a_nItem;
        } else {
            m_value.m_items[frame.last].next = a_nItem;
        }
        frame.last = a_nItem;
        ++frame.count;
    }
    // Quotes decide first: "true" in quotes is a string, while a bare TRUE is Kind::True. Numbers
    // have no kind of their own; a bare 007 is stored as the string 7.
    Item MakeScalar() {
        Item item;
        std::string_view text = m_token;
        if (m_bQuoted) {
            item.kind = Kind::String;
        } else if (EqualsLower(m_token, "true")) {
            item.kind = Kind::True;
        } else if (EqualsLower(m_token, "false")) {
            item.kind = Kind::False;
        } else if (EqualsLower(m_token, "null")) {
            item.kind = Kind::Null;
        } else {
            item.kind = Kind::String;
            if (FormatNumber(m_token, m_number)) text = m_number;
        }
        // For true, false and null the kind says everything, so no text is stored.
        if (item.kind == Kind::String) {
            item.textOffset = Store(text);
            item.textLength = static_cast<std::uint32_t>(text.size());
        }
        return item;
    }
    void ResetToken() {
        m_token.clear();
        m_name.clear();
        m_bQuoted = false;
    }
    // A pending token becomes a member or element of the open container.
    void FlushToken() {
        // An empty token counts only if it was quoted. So [1,,2] has two elements, a trailing
        // comma adds none, and [""] has one.
        if ((!m_token.empty() || m_bQuoted) && !m_stack.empty() && !m_bRootClosed) {
            m_value.m_items.push_back(MakeScalar());
            Link(static_cast<std::uint32_t>(m_value.m_items.size() - 1));
        }
        ResetToken();
    }
    bool Open(Kind a_kind, const char* a_pos);
    bool Close(const char* a_pos);
    void Deduplicate(const Frame& a_frame);
    const char* Escape(const char* p, const char* end);

    // A view only; the text must stay alive while the reader runs.
    std::string_view m_src;
    JsonValue m_value;
    std::vector<Frame> m_stack;
    // Characters of the current token, with escapes already decoded.
    std::string m_token;
    std::string m_name;
    std::string m_number;
    std::string m_error;
    // Scratch list of Deduplicate, kept here to reuse its storage from object to object.
    std::vector<std::uint32_t> m_members;
    // Stays set after the closing quote until the token is reset, whereas m_bInQuotes ends at that
    // quote.
    bool m_bQuoted = false;
    bool m_bInQuotes = false;
    bool m_bAnyContainer = false;
    bool m_bRootClosed = false;
    // Brackets open in the text after the document; they create no items.
    int m_nTrailingDepth = 0;
};

// Starts a container, or just counts the bracket once the root is closed. Text pending directly
// before the bracket is dropped.
bool JsonReader::Open(Kind a_kind, const char* a_pos) {
    if (m_bRootClosed) {
        // Text after the document is ignored, but its brackets still have to balance.
        ++m_nTrailingDepth;
        if (m_nTrailingDepth > JsonValue::kMaxDepth) {
            return Fail("nesting deeper than " + std::to_string(JsonValue::kMaxDepth) + " levels", a_pos);
        }
        ResetToken();
        return true;
    }
    // The new container is not on the stack yet, so 1000 levels pass and the 1001st fails.
    if (m_stack.size() >= static_cast<size_t>(JsonValue::kMaxDepth)) {
        return Fail("nesting deeper than " + std::to_string(JsonValue::kMaxDepth) + " levels", a_pos);
    }
    Item item;
    item.kind = a_kind;
    m_value.m_items.push_back(item);
    const auto index = static_cast<std::uint32_t>(m_value.m_items.size() - 1);
    // Must precede ResetToken, which clears the name that Link stores. The root has no parent to
    // be linked to.
    if (!m_stack.empty()) Link(index);
    m_stack.push_back(Frame{index, JsonValue::kNone, 0, a_kind == Kind::Object});
    m_bAnyContainer = true;
    ResetToken();
    return true;
}

bool JsonReader::Close(const char* a_pos) {
    if (m_bRootClosed) {
        if (m_nTrailingDepth == 0) return Fail("closing bracket that closes nothing", a_pos);
        --m_nTrailingDepth;
        ResetToken();
        return true;
    }
    if (m_stack.empty()) return Fail("closing bracket that closes nothing", a_pos);
    // The last element has no comma behind it: in [1,2] the 2 is stored here. This has to happen
    // while the container is still on the stack.
    FlushToken();
    const Frame frame = m_stack.back();
    m_stack.pop_back();
    // Repeated names are included, so for an object this can exceed the number of distinct
    // members.
    m_value.m_items[frame.item].count = frame.count;
    if (frame.isObject && frame.count > 1) Deduplicate(frame);
    if (m_stack.empty()) m_bRootClosed = true;
    return true;
}

// Gives the first member of a name the value of the last one. For a:1, a:2, a:3 the first item's
// valueOf moves from the second item to the third, and both later items are marked superseded.
// They stay in the sibling chain, so whoever walks it must skip them. valueOf thus leads straight
// to the final value, never through a chain.
void JsonReader::Deduplicate(const Frame& a_frame) {
    auto& items = m_value.m_items;
    m_members.clear();
    for (std::uint32_t i = items[a_frame.item].first; i != JsonValue::kNone; i = items[i].next)
        m_members.push_back(i);
    auto supersede = [&](std::uint32_t a_first, std::uint32_t a_later) {
        items[a_first].valueOf = a_later;
        items[a_later].superseded = true;
    };
    // Comparing pairs needs at most 496 comparisons for 32 members and no allocation; larger
    // objects use the map, which avoids quadratic time.
    if (m_members.size() <= 32) {
        for (size_t j = 1; j < m_members.size(); ++j) {
            const std::string_view name = m_value.Name(items[m_members[j]]);
            for (size_t i = 0; i < j; ++i) {
                const Item& earlier = items[m_members[i]];
                if (!earlier.superseded && m_value.Name(earlier) == name) {
                    supersede(m_members[i], m_members[j]);
                    break;
                }
            }
        }
        return;
    }
    // The keys are views into m_text, which must not grow while the map is in use.
    std::unordered_map<std::string_view, std::uint32_t> firsts;
    firsts.reserve(m_members.size());
    for (std::uint32_t member : m_members) {
        // A failed emplace leaves the old entry alone, so it->second remains the first member of
        // that name.
        auto [it, inserted] = firsts.emplace(m_value.Name(items[member]), member);
        if (!inserted) supersede(it->second, member);
    }
}

// Decodes one escape into m_token, inside or outside quotes, and returns the first byte not
// consumed. A backslash at the very end yields no character.
const char* JsonReader::Escape(const char* p, const char* end) {
    // p is at the backslash.
    if (p + 1 >= end) return end;
    const char e = p[1];
    p += 2;
    switch (e) {
        case 'b':
            m_token += '\b';
            break;
        case 'f':
            m_token += '\f';
            break;
        case 'n':
            m_token += '\n';
            break;
        case 'r':
            m_token += '\r';
            break;
        case 't':
            m_token += '\t';
            break;
        // A backslash before a line break vanishes with it. For a CR LF pair, Run drops the LF.
        case '\r':
        case '\n':
            break;
        case 'u': {
            const int unit = ReadHex4(p, end);
            if (unit < 0) {
                m_token += 'u';
                break;
            }
            p += 4;
            std::uint32_t cp = static_cast<std::uint32_t>(unit);
            if (cp >= 0xD800 && cp <= 0xDBFF) {
                // The length test guards the reads of p[0] and p[1].
                const int low = (end - p >= 6 && p[0] == '\\' && p[1] == 'u') ? ReadHex4(p + 2, end) : -1;
                if (low >= 0xDC00 && low <= 0xDFFF) {
                    // Joins a surrogate pair: D83D and DE00 give 0x10000 + 0xF400 + 0x200 =
                    // 0x1F600.
                    cp = 0x10000 + ((cp - 0xD800) << 10) + (static_cast<std::uint32_t>(low) - 0xDC00);
                    p += 6;
                } else {
                    // A high half without its partner becomes the replacement character. p stays
                    // put, so what follows is read in its own right.
                    cp = 0xFFFD;
                }
            } else if (cp >= 0xDC00 && cp <= 0xDFFF) {
                cp = 0xFFFD;
            }
            AppendUtf8(m_token, cp);
            break;
        }
        // Covers escaped quotes, backslashes and slashes, and unknown escapes, which lose just the
        // backslash.
        default:
            m_token += e;
            break;
    }
    return p;
}

// Drives the parse and fills a_out only on success. Inside the switch, continue means the byte was
// handled, while break leads to the failure return below it.
bool JsonReader::Run(JsonValue& a_out, std::string& a_error) {
    if (m_src.size() > JsonValue::kMaxTextSize) {
        a_error = "text of " + std::to_string(m_src.size()) + " bytes is too large";
        return false;
    }
    m_value.m_items.reserve(m_src.size() / 24 + 4);
    m_value.m_text.reserve(m_src.size() + 16);
    const char* p = m_src.data();
    const char* const end = p + m_src.size();
    const char* quoteStart = p;
    while (p < end) {
        if (m_bInQuotes) {
            const char* run = p;
            while (p < end && !kStringStops[static_cast<unsigned char>(*p)]) ++p;
            // After the root has closed, text is no longer collected, but quotes are still
            // followed so that brackets inside them don't count.
            if (!m_bRootClosed) m_token.append(run, static_cast<size_t>(p - run));
            if (p >= end) break;
            if (*p == '"') {
                m_bInQuotes = false;
                ++p;
            } else if (*p == '\\') {
                p = Escape(p, end);
            } else {
                ++p;
            }
            continue;
        }
        const unsigned char c = static_cast<unsigned char>(*p);
        switch (kClasses[c]) {
            case kOrdinary: {
                const char* run = p;
                while (p < end && kClasses[static_cast<unsigned char>(*p)] == kOrdinary) ++p;
                if (!m_bRootClosed) m_token.append(run, static_cast<size_t>(p - run));
                continue;
            }
            case kOpenObject:
                if (!Open(Kind::Object, p)) break;
                ++p;
                continue;
            case kOpenArray:
                if (!Open(Kind::Array, p)) break;
                ++p;
                continue;
            case kClose:
                if (!Close(p)) break;
                ++p;
                continue;
            case kColon:
                // The last colon before a value wins: a:b:c gives the name b and the value c.
                // m_bQuoted is cleared so that a quoted name does not turn a bare value into a
                // string.
                m_name.swap(m_token);
                m_token.clear();
                m_bQuoted = false;
                ++p;
                continue;
            case kComma:
                FlushToken();
                ++p;
                continue;
            case kQuote:
                // A quote may open in the middle of a token; ab"cd" becomes the one string abcd.
                m_bInQuotes = true;
                m_bQuoted = true;
                quoteStart = p;
                ++p;
                continue;
            case kLineBreak:
            case kBlank:
                // Blanks don't end a token, so a bare ab cd reads as abcd.
                ++p;
                continue;
            case kBackslash:
                p = Escape(p, end);
                continue;
            case kSlash:
                // The comment ends before the line break, which the loop then drops. A single
                // slash is ordinary text.
                if (p + 1 < end && p[1] == '/') {
                    while (p < end && *p != '\n' && *p != '\r') ++p;
                } else {
                    m_token += '/';
                    ++p;
                }
                continue;
            case kBomLead:
                if (end - p >= 3 && static_cast<unsigned char>(p[1]) == 0xBB &&
                    static_cast<unsigned char>(p[2]) == 0xBF) {
                    p += 3;
                } else {
                    m_token += static_cast<char>(c);
                    ++p;
                }
                continue;
        }
        a_error = m_error;
        return false;
    }
    // Comes before the bracket check, since an open string also hides the brackets behind it.
    if (m_bInQuotes) {
        Fail("unbalanced quotation marks", quoteStart);
        a_error = m_error;
        return false;
    }
    if (!m_stack.empty() || m_nTrailingDepth > 0) {
        Fail("unclosed bracket", end);
        a_error = m_error;
        return false;
    }
    // A text without brackets, such as 42, becomes a single root item. An empty text leaves no
    // item and still succeeds.
    if (!m_bAnyContainer && (!m_token.empty() || m_bQuoted)) m_value.m_items.push_back(MakeScalar());
    a_out = std::move(m_value);
    return true;
}

// The result owns copies of its text, so a_strText is needed only during the call. a_pError is
// written only on failure.
std::optional<JsonValue> JsonValue::Parse(std::string_view a_strText, std::string* a_pError) {
    JsonValue value;
    std::string error;
    if (!JsonReader(a_strText).Run(value, error)) {
        if (a_pError) *a_pError = std::move(error);
        return std::nullopt;
    }
    return value;
}

}  // namespace vesko
