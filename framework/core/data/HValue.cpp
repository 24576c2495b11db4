/*
 * Keeps one value as text, null or an object, and converts between the text and typed values. The
 * typed setters write text through HString, and the typed getters read it back through TextFor,
 * which answers "" for null or an object, so a failed read ends in the converter's default.
 * SetValue turns null pointers and empty containers into null and unpacks text from a std::any.
 */
#include "framework/core/data/HValue.h"

#include <cxxabi.h>

#include <cstdlib>
#include <memory>

#include "framework/core/data/HString.h"
#include "platform/engine/Log.h"

namespace vesko {

namespace {

const std::string& EmptyText() {
    // Static, so that the reference handed out by TextFor stays valid after the call.
    static const std::string empty;
    return empty;
}

}  // namespace

std::string DemangledTypeName(const std::type_info& a_type) {
    int status = 0;
    // __cxa_demangle allocates its result with malloc, hence std::free as deleter. If it fails,
    // the raw type name is used.
    std::unique_ptr<char, void (*)(void*)> name(abi::__cxa_demangle(a_type.name(), nullptr, nullptr, &status),
                                                std::free);
    return status == 0 && name ? std::string(name.get()) : std::string(a_type.name());
}

std::string HValue::TypeName() const {
    if (IsNull()) return "null";
    if (IsText()) return "text";
    return DemangledTypeName(std::get<std::any>(m_value).type());
}

// The reference points into this value, so it holds only until the value is next set or destroyed.
const std::string& HValue::TextFor(const char* a_szGetter) const {
    if (const std::string* text = Text()) return *text;
    if (IsObject()) {
        engine::Log::Error(std::string("HValue.") + a_szGetter + ": invalid type, the value holds " +
                           TypeName() + ", not text");
    }
    return EmptyText();
}

const std::string& HValue::Value() const { return TextFor("Value"); }

std::optional<std::string> HValue::NullableValue() const {
    if (IsNull()) return std::nullopt;
    if (IsObject()) {
        // Called for its log line alone; its "" is dropped so that an object answers none.
        TextFor("NullableValue");
        return std::nullopt;
    }
    return *Text();
}

int HValue::ValueInt() const { return HString::ToAtoi(TextFor("ValueInt"), 0); }
void HValue::SetValueInt(int a_nValue) { m_value = HString::ToItoa(a_nValue); }

double HValue::ValueDouble() const { return HString::ToAtod(TextFor("ValueDouble"), 0.0); }
// Keeps 15 significant digits, so 0.1 + 0.2 is stored as "0.3" and may not read back bit for bit.
void HValue::SetValueDouble(double a_dValue) { m_value = HString::ToDtoa(a_dValue); }

float HValue::ValueFloat() const { return HString::ToAtof(TextFor("ValueFloat"), 0.0f); }
void HValue::SetValueFloat(float a_fValue) { m_value = HString::ToFtoa(a_fValue); }

bool HValue::ValueBool() const {
    const std::string& text = TextFor("ValueBool");
    // Setting bit 0x20 lowers an ASCII capital: "T" (0x54) becomes "t" (0x74).
    if (text.size() == 4 && (text[0] | 0x20) == 't' && (text[1] | 0x20) == 'r' && (text[2] | 0x20) == 'u' &&
        (text[3] | 0x20) == 'e') {
        return true;
    }
    return HString::ToAtoi(text, 0) == 1;
}
void HValue::SetValueBool(bool a_bValue) { m_value = std::string(a_bValue ? "1" : "0"); }

DateTime HValue::ValueDateTime() const { return HString::ToAtoDateTime(TextFor("ValueDateTime")); }
// The text ends at whole seconds, so milliseconds are lost.
void HValue::SetValueDateTime(const DateTime& a_dateTime) { m_value = HString::ToDateTimeToA(a_dateTime); }

std::any HValue::ValueObj() const {
    if (IsNull()) return {};
    if (const std::string* text = Text()) return *text;
    return std::get<std::any>(m_value);
}

void HValue::SetValue(const char* a_szValue) {
    if (a_szValue) {
        m_value = std::string(a_szValue);
    } else {
        m_value = std::monostate{};
    }
}

void HValue::SetValue(const std::optional<std::string>& a_strValue) {
    if (a_strValue) {
        m_value = *a_strValue;
    } else {
        m_value = std::monostate{};
    }
}

// any_cast matches the exact type, so a std::string becomes text while a const char* inside the
// std::any stays an object.
void HValue::SetValue(std::any a_value) {
    if (!a_value.has_value()) {
        m_value = std::monostate{};
    } else if (const std::string* text = std::any_cast<std::string>(&a_value)) {
        m_value = *text;
    } else {
        m_value = std::move(a_value);
    }
}

HValue HValue::Create(const char* a_szValue) {
    HValue value;
    value.SetValue(a_szValue);
    return value;
}

// Create(5) stores the text "5", which ValueInt can read; SetValue(5) stores an int object, for
// which ValueInt logs an error and answers 0.
HValue HValue::Create(int a_nValue) {
    HValue value;
    value.SetValueInt(a_nValue);
    return value;
}

HValue HValue::Create(double a_dValue) {
    HValue value;
    value.SetValueDouble(a_dValue);
    return value;
}

HValue HValue::Create(float a_fValue) {
    HValue value;
    value.SetValueFloat(a_fValue);
    return value;
}

HValue HValue::Create(bool a_bValue) {
    HValue value;
    value.SetValueBool(a_bValue);
    return value;
}

HValue HValue::Create(const DateTime& a_dateTime) {
    HValue value;
    value.SetValueDateTime(a_dateTime);
    return value;
}

}  // namespace vesko
