/*
 * Reads parsed JSON values into the engine's plain types for templates. Each reader returns the
 * value, or nothing together with a reason that says what was expected and quotes the offending
 * value through Describe; on success the reason is left untouched. The simdjson getters return an
 * error code, so a true result from get means failure. Colours and vectors share Numbers for their
 * arrays, and Padding builds on Int. The path check and the asset kind names stand apart from
 * these.
 */
#include "platform/engine/templates/TemplateJson.h"

#include <cmath>
#include <limits>
#include <vector>

#include "platform/engine/templates/ResourceRefs.h"

namespace vesko::engine {

// The switch has no default, which lets a compiler warn about a kind added without a name; the
// last return covers values outside the enumeration.
const char* AssetKindName(AssetKind a_kind) {
    switch (a_kind) {
        case AssetKind::Sprite:
            return "sprite";
        case AssetKind::Font:
            return "font";
        case AssetKind::AudioClip:
            return "audio clip";
        case AssetKind::Curve:
            return "curve";
        case AssetKind::AnimationClip:
            return "animation clip";
        case AssetKind::Texture:
            return "texture";
        case AssetKind::Other:
            return "asset";
    }
    return "asset";
}

}  // namespace vesko::engine

namespace vesko::engine::templates::json {

namespace {

// Appends to the output and checks its total size, so callers pass an empty vector. After a
// failure it may be partly filled. Whole numbers are accepted too, as get_double converts them.
bool Numbers(Element a_e, size_t a_min, size_t a_max, std::vector<double>& a_out) {
    simdjson::dom::array arr;
    if (a_e.get_array().get(arr)) return false;
    for (Element v : arr) {
        double d = 0;
        if (v.get_double().get(d) || !std::isfinite(d)) return false;
        a_out.push_back(d);
    }
    return a_out.size() >= a_min && a_out.size() <= a_max;
}

int Hex(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

}  // namespace

std::string Describe(Element a_e) {
    std::string s = simdjson::minify(a_e);
    // Keeps messages short: a text of 41 characters or more becomes its first 37 and three dots,
    // 40 in all.
    if (s.size() > 40) s = s.substr(0, 37) + "...";
    return s;
}

std::optional<bool> Bool(Element a_e, std::string& a_why) {
    bool b = false;
    if (a_e.get_bool().get(b)) {
        a_why = "expected true or false, got " + Describe(a_e);
        return std::nullopt;
    }
    return b;
}

std::optional<int> Int(Element a_e, std::string& a_why) {
    int64_t n = 0;
    // A number written as 3.0 is parsed as floating point and refused. The range is checked before
    // narrowing, so 2147483648 is an error instead of wrapping to a negative.
    if (!a_e.is_int64() || a_e.get_int64().get(n) || n < std::numeric_limits<int>::min() ||
        n > std::numeric_limits<int>::max()) {
        a_why = "expected a whole number, got " + Describe(a_e);
        return std::nullopt;
    }
    return static_cast<int>(n);
}

std::optional<float> Float(Element a_e, std::string& a_why) {
    double d = 0;
    // Checked while still a double, because converting a value beyond float's range is undefined;
    // 1e39 is refused here.
    if (a_e.get_double().get(d) || !std::isfinite(d) || std::fabs(d) > std::numeric_limits<float>::max()) {
        a_why = "expected a number, got " + Describe(a_e);
        return std::nullopt;
    }
    return static_cast<float>(d);
}

std::optional<std::string> Text(Element a_e, std::string& a_why) {
    std::string_view s;
    if (a_e.get_string().get(s)) {
        a_why = "expected a text, got " + Describe(a_e);
        return std::nullopt;
    }
    // Copied because the view points into the parsed document's memory, while the result may
    // outlive it.
    return std::string(s);
}

std::optional<Color> Colour(Element a_e, std::string& a_why) {
    std::string_view s;
    if (!a_e.get_string().get(s)) {
        // Seven characters are three pairs of digits and nine are four. "#FF8000" gives 1, 128/255
        // (about 0.502) and 0, with alpha left at 1.
        if ((s.size() == 7 || s.size() == 9) && s[0] == '#') {
            float ch[4] = {0, 0, 0, 1};
            bool ok = true;
            for (size_t i = 0; i * 2 + 1 < s.size(); ++i) {
                const int hi = Hex(s[1 + i * 2]), lo = Hex(s[2 + i * 2]);
                ok = ok && hi >= 0 && lo >= 0;
                if (ok) ch[i] = static_cast<float>(hi * 16 + lo) / 255.f;
            }
            if (ok) return Color{ch[0], ch[1], ch[2], ch[3]};
        }
    } else {
        std::vector<double> v;
        if (Numbers(a_e, 3, 4, v)) {
            bool inRange = true;
            // Values outside 0 to 1 are refused, not clamped, so a colour written as [255, 128, 0]
            // is reported.
            for (double d : v) inRange = inRange && d >= 0 && d <= 1;
            if (inRange)
                return Color{static_cast<float>(v[0]), static_cast<float>(v[1]), static_cast<float>(v[2]),
                             v.size() == 4 ? static_cast<float>(v[3]) : 1.f};
        }
    }
    a_why = "expected a colour ([r, g, b, a] from 0 to 1, or \"#RRGGBBAA\"), got " + Describe(a_e);
    return std::nullopt;
}

std::optional<Vec2> Vector2(Element a_e, std::string& a_why) {
    std::vector<double> v;
    if (!Numbers(a_e, 2, 2, v)) {
        a_why = "expected [x, y], got " + Describe(a_e);
        return std::nullopt;
    }
    return Vec2{static_cast<float>(v[0]), static_cast<float>(v[1])};
}

std::optional<Vec3> Vector3(Element a_e, std::string& a_why) {
    std::vector<double> v;
    // Two numbers are enough: [3, 4] gives z 0.
    if (!Numbers(a_e, 2, 3, v)) {
        a_why = "expected [x, y, z], got " + Describe(a_e);
        return std::nullopt;
    }
    return Vec3{static_cast<float>(v[0]), static_cast<float>(v[1]),
                v.size() == 3 ? static_cast<float>(v[2]) : 0.f};
}

std::optional<RectOffset> Padding(Element a_e, std::string& a_why) {
    const std::string expected =
        "expected {\"left\", \"right\", \"top\", \"bottom\"} or [l, r, t, b] in whole numbers";
    RectOffset r;
    simdjson::dom::object obj;
    simdjson::dom::array arr;
    // Takes the reason for a single side, which is dropped: the message quotes the whole value
    // instead.
    std::string why;
    if (!a_e.get_object().get(obj)) {
        for (auto [key, value] : obj) {
            int* side = key == "left"     ? &r.left
                        : key == "right"  ? &r.right
                        : key == "top"    ? &r.top
                        : key == "bottom" ? &r.bottom
                                          : nullptr;
            auto n = Int(value, why);
            // An unknown key or a side that is not a whole number refuses the whole object. Sides
            // left out keep RectOffset's default.
            if (!side || !n) {
                a_why = expected + ", got " + Describe(a_e);
                return std::nullopt;
            }
            *side = *n;
        }
        return r;
    }
    if (!a_e.get_array().get(arr) && arr.size() == 4) {
        int* sides[4] = {&r.left, &r.right, &r.top, &r.bottom};
        size_t i = 0;
        for (Element v : arr) {
            auto n = Int(v, why);
            if (!n) break;
            *sides[i++] = *n;
        }
        // A bad element ends the loop early, leaving i below 4, so a partly filled result is not
        // returned.
        if (i == 4) return r;
    }
    a_why = expected + ", got " + Describe(a_e);
    return std::nullopt;
}

// Judges the text alone, without consulting the file system. Backslashes, control characters and
// colons are refused anywhere, as are empty, "." and ".." segments.
bool IsSafeRelativePath(std::string_view a_path) {
    if (a_path.empty() || a_path.front() == '/') return false;
    size_t start = 0;
    // The bound includes the size itself so that a trailing slash yields one last empty segment:
    // "Popup/" has size 6, and the pass starting at 6 refuses it.
    while (start <= a_path.size()) {
        size_t slash = a_path.find('/', start);
        if (slash == std::string_view::npos) slash = a_path.size();
        const std::string_view part = a_path.substr(start, slash - start);
        if (part.empty() || part == "." || part == "..") return false;
        for (char c : part)
            if (c == '\\' || static_cast<unsigned char>(c) < 0x20 || c == 0x7f) return false;
        start = slash + 1;
    }
    return a_path.find(':') == std::string_view::npos;
}

}  // namespace vesko::engine::templates::json
