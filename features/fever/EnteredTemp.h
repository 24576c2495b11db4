#pragma once

#include <optional>
#include <string>

namespace vesko {

// The value a temperature entry records, held apart from what it shows: only a value set on that screen
// (typed, picked on the wheels, read from the patch) or the edited record's own. An earlier reading the
// screen starts from is a hint: shown, offered to the wheels, never recorded by itself. Main thread only.
class EnteredTemp {
public:
    // A text of the user's unit to start from; any value set before is forgotten.
    void Hint(std::string a_strText);
    // A value the parent set here (or the edited record's), as the screen shows it.
    void Set(std::string a_strText);
    // Nothing set (a typed text that was refused, say); the hint stays.
    void Clear() { m_strValue.clear(); }

    bool IsSet() const { return !m_strValue.empty(); }
    const std::string& value() const { return m_strValue; }
    // The set value, else the hint.
    const std::string& Shown() const { return IsSet() ? m_strValue : m_strHint; }

    // What Save records, in the user's unit (a_nUnit 0 Celsius, else Fahrenheit): none while nothing was set
    // here or the value is below 30 °C, for which the screens ask for a value with "null_fever".
    std::optional<float> Recordable(int a_nUnit) const;

private:
    std::string m_strHint;
    std::string m_strValue;
};

}  // namespace vesko
