#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <typeinfo>

namespace vesko::engine {

// What is worked out from an object's class alone (what a component is to the scene's lists or to the
// layout), kept per class: a failed dynamic_cast walks the whole class hierarchy, and rebuilds ask it of
// every component. Slots are found by a hash of the type's address (type objects lie side by side, so their
// low bits alone would crowd a few slots); a class whose slot another took is worked out again.
template <class Value>
class ClassTable {
public:
    template <class Make>
    const Value& Get(const std::type_info& a_type, Make&& a_make) {
        Slot& slot = m_slots[Index(&a_type)];
        if (slot.type != &a_type) slot = {&a_type, a_make()};
        return slot.value;
    }

private:
    static constexpr int kBits = 10;
    static size_t Index(const std::type_info* a_type) {
        return static_cast<size_t>(
            (static_cast<uint64_t>(reinterpret_cast<std::uintptr_t>(a_type)) * 0x9E3779B97F4A7C15ull) >>
            (64 - kBits));
    }
    struct Slot {
        const std::type_info* type = nullptr;
        Value value{};
    };
    std::array<Slot, size_t{1} << kBits> m_slots{};
};

}  // namespace vesko::engine
