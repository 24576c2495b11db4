#pragma once

#include <any>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <variant>

#include "framework/core/data/DateTime.h"

namespace vesko {

// One value, normally held as text, with typed read and write access. It may instead hold null or an object
// set through SetValue (kept as itself in a std::any, so an int stays an int); the typed accessors read text
// only. The base of every tree node and of every parameter-bag entry.
class HValue {
public:
    HValue() = default;
    explicit HValue(std::string a_strValue) : m_value(std::move(a_strValue)) {}
    virtual ~HValue() = default;
    HValue(const HValue&) = default;
    HValue& operator=(const HValue&) = default;
    HValue(HValue&&) = default;
    HValue& operator=(HValue&&) = default;

    // The text; "" for null (IsNull tells them apart). An object that is not text is an invalid-type error:
    // logged, and "" is answered.
    const std::string& Value() const;
    // The text, or none when null is stored; an object that is not text is logged and answers none.
    std::optional<std::string> NullableValue() const;
    bool IsNull() const { return std::holds_alternative<std::monostate>(m_value); }
    bool IsText() const { return std::holds_alternative<std::string>(m_value); }
    bool IsObject() const { return std::holds_alternative<std::any>(m_value); }

    int ValueInt() const;
    void SetValueInt(int a_nValue);
    double ValueDouble() const;
    void SetValueDouble(double a_dValue);
    float ValueFloat() const;
    void SetValueFloat(float a_fValue);
    // True for text that reads as the whole number 1 or equals "true" in any letter case.
    bool ValueBool() const;
    void SetValueBool(bool a_bValue);
    // The minimum date-time for empty or null text; unreadable text is logged and answers the minimum
    // date-time.
    DateTime ValueDateTime() const;
    void SetValueDateTime(const DateTime& a_dateTime);
    // What is stored, as it is: text as a std::string, null as an empty std::any.
    std::any ValueObj() const;

    int ToInt() const { return ValueInt(); }
    float ToFloat() const { return ValueFloat(); }
    DateTime ToDateTime() const { return ValueDateTime(); }
    virtual std::string ToString() const { return Value(); }

    // Text of any string-like kind is stored as text, nullptr and an empty std::optional as null, a std::any
    // as what it holds, anything else as the object itself.
    void SetValue(std::string a_strValue) { m_value = std::move(a_strValue); }
    void SetValue(std::string_view a_strValue) { m_value = std::string(a_strValue); }
    void SetValue(const char* a_szValue);
    void SetValue(std::nullptr_t) { m_value = std::monostate{}; }
    void SetValue(const std::optional<std::string>& a_strValue);
    void SetValue(std::any a_value);
    template <class T>
    requires(!std::is_convertible_v<T, std::string_view> &&
             !std::is_same_v<std::decay_t<T>, std::nullptr_t> &&
             !std::is_same_v<std::decay_t<T>, std::optional<std::string>> &&
             !std::is_same_v<std::decay_t<T>, std::any> &&
             !std::is_same_v<std::decay_t<T>, std::string>) void SetValue(T&& a_value) {
        m_value = std::any(std::forward<T>(a_value));
    }
    void SetNull() { m_value = std::monostate{}; }

    // The object when one of exactly that type is stored (std::string matches text); otherwise none.
    template <class T>
    const T* ObjectAs() const {
        if constexpr (std::is_same_v<T, std::string>) {
            return std::get_if<std::string>(&m_value);
        } else {
            const std::any* any = std::get_if<std::any>(&m_value);
            return any ? std::any_cast<T>(any) : nullptr;
        }
    }
    // A readable name of the stored kind ("text", "null" or the object's type), for error messages.
    std::string TypeName() const;

    static HValue Create(std::string a_strValue) { return HValue(std::move(a_strValue)); }
    static HValue Create(const char* a_szValue);
    static HValue Create(int a_nValue);
    static HValue Create(double a_dValue);
    static HValue Create(float a_fValue);
    static HValue Create(bool a_bValue);
    static HValue Create(const DateTime& a_dateTime);

protected:
    // The text when text is stored; none otherwise, without a log line.
    const std::string* Text() const { return std::get_if<std::string>(&m_value); }
    // The text for the typed getters: "" for null; an object is logged as an invalid-type read.
    const std::string& TextFor(const char* a_szGetter) const;

private:
    std::variant<std::monostate, std::string, std::any> m_value{std::string()};
};

// The readable name of a type, for error messages.
std::string DemangledTypeName(const std::type_info& a_type);

}  // namespace vesko
