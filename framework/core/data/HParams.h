#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "framework/core/data/HValue.h"
#include "framework/core/dispatch/HRunnable.h"

namespace vesko {

// An ordered bag of named values kept as the objects given (not as text): screen arguments and results,
// callbacks, small ordered caches. Setters return the bag, so calls chain. The typed getters never convert:
// a value stored under another type is an invalid-type read, which is logged as an error and answers the
// getter's default; TryGet and IsNull let a caller check first.
class HParams {
public:
    class Param : public HValue {
    public:
        explicit Param(std::string a_strKey) : m_strKey(std::move(a_strKey)) {}
        const std::string& Key() const { return m_strKey; }

    private:
        std::string m_strKey;
    };

    HParams() = default;
    virtual ~HParams() = default;
    HParams(const HParams&) = default;
    HParams& operator=(const HParams&) = default;
    HParams(HParams&&) = default;
    HParams& operator=(HParams&&) = default;

    static HParams Create() { return HParams(); }

    // Replaces the value of an existing key in place (the entry keeps its position) or appends a new entry.
    // Text of any string-like kind is stored as text, nullptr as null, anything else as itself.
    template <class T>
    HParams& Set(std::string_view a_strKey, T&& a_value) {
        Entry(a_strKey).SetValue(std::forward<T>(a_value));
        return *this;
    }
    HParams& SetInt(std::string_view a_strKey, int a_nValue) { return Set(a_strKey, a_nValue); }
    HParams& SetString(std::string_view a_strKey, std::string a_strValue) {
        return Set(a_strKey, std::move(a_strValue));
    }
    HParams& SetString(std::string_view a_strKey, const char* a_szValue) { return Set(a_strKey, a_szValue); }
    HParams& SetString(std::string_view a_strKey, const std::optional<std::string>& a_strValue) {
        return Set(a_strKey, a_strValue);
    }
    HParams& SetBool(std::string_view a_strKey, bool a_bValue) { return Set(a_strKey, a_bValue); }
    HParams& SetFloat(std::string_view a_strKey, float a_fValue) { return Set(a_strKey, a_fValue); }
    HParams& SetDouble(std::string_view a_strKey, double a_dValue) { return Set(a_strKey, a_dValue); }
    HParams& SetObject(std::string_view a_strKey, std::any a_value) {
        return Set(a_strKey, std::move(a_value));
    }
    HParams& SetCallback(std::string_view a_strKey, HRunnable::Func a_func) {
        return Set(a_strKey, std::move(a_func));
    }
    template <class T, class... U>
    HParams& SetCallback(std::string_view a_strKey, std::type_identity_t<HRunnable::FuncT<T, U...>> a_func) {
        return Set(a_strKey, std::move(a_func));
    }

    // 0 when the key is missing.
    int GetInt(std::string_view a_strKey) const { return GetTyped<int>(a_strKey, "GetInt"); }
    // "" when the key is missing; none when null is stored.
    std::optional<std::string> GetString(std::string_view a_strKey) const;
    bool GetBool(std::string_view a_strKey) const { return GetTyped<bool>(a_strKey, "GetBool"); }
    float GetFloat(std::string_view a_strKey) const { return GetTyped<float>(a_strKey, "GetFloat"); }
    double GetDouble(std::string_view a_strKey) const { return GetTyped<double>(a_strKey, "GetDouble"); }
    // Whatever is stored (text as a std::string); empty when missing or null.
    std::any GetObject(std::string_view a_strKey) const;
    // Empty when missing or null.
    HRunnable::Func GetCallback(std::string_view a_strKey) const {
        return GetTyped<HRunnable::Func>(a_strKey, "GetCallback");
    }
    template <class T, class... U>
    HRunnable::FuncT<T, U...> GetCallback(std::string_view a_strKey) const {
        return GetTyped<HRunnable::FuncT<T, U...>>(a_strKey, "GetCallback");
    }
    // The value stored as exactly T; T{} when missing (the minimum date-time for DateTime). Null answers T{}
    // for types that can stand for null (texts, pointers, callbacks, objects) and is an invalid-type read for
    // numbers, flags, enumerations and date-times.
    template <class T>
    T Get(std::string_view a_strKey) const {
        return GetTyped<T>(a_strKey, "Get");
    }
    // The value when one of exactly type T is stored; none otherwise (missing, null or another type).
    template <class T>
    const T* TryGet(std::string_view a_strKey) const {
        const Param* param = Find(a_strKey);
        return param ? param->ObjectAs<T>() : nullptr;
    }
    // Whether the key holds null (false when it is missing).
    bool IsNull(std::string_view a_strKey) const {
        const Param* param = Find(a_strKey);
        return param && param->IsNull();
    }

    bool ContainKey(std::string_view a_strKey) const { return Find(a_strKey) != nullptr; }
    // A position outside the bag removes nothing.
    void RemoveAt(int a_nIndex);
    int Count() const { return static_cast<int>(m_list.size()); }

    const Param* Find(std::string_view a_strKey) const;
    // The entry at a position; none outside the bag.
    const Param* At(int a_nIndex) const;

private:
    struct KeyHash {
        using is_transparent = void;
        size_t operator()(std::string_view a_str) const { return std::hash<std::string_view>{}(a_str); }
    };

    template <class T>
    static constexpr bool kNullable =
        !std::is_arithmetic_v<T> && !std::is_enum_v<T> && !std::is_same_v<T, DateTime>;

    Param& Entry(std::string_view a_strKey);
    void LogInvalidType(std::string_view a_strKey, const char* a_szGetter, const Param& a_param,
                        const std::type_info& a_wanted) const;

    template <class T>
    T GetTyped(std::string_view a_strKey, const char* a_szGetter) const {
        const Param* param = Find(a_strKey);
        if (!param) return T{};
        if (const T* value = param->ObjectAs<T>()) return *value;
        if constexpr (kNullable<T>) {
            if (param->IsNull()) return T{};
        }
        LogInvalidType(a_strKey, a_szGetter, *param, typeid(T));
        return T{};
    }

    std::vector<Param> m_list;
    std::unordered_map<std::string, size_t, KeyHash, std::equal_to<>> m_dic;
};

}  // namespace vesko
