#include <gtest/gtest.h>

#include <array>
#include <typeinfo>
#include <utility>

#include "platform/engine/ClassTable.h"

using vesko::engine::ClassTable;

namespace {

template <int N>
struct Kind {};

template <int... Ns>
std::array<const std::type_info*, sizeof...(Ns)> Types(std::integer_sequence<int, Ns...>) {
    return {&typeid(Kind<Ns>)...};
}

}  // namespace

// Three hundred classes, so that some share a slot: each is answered its own value, however the lookups
// interleave, and one asked again at once is not worked out again.
TEST(ClassTableTest, EachClassIsAnsweredItsOwnValueAndKeptWhileItHoldsItsSlot) {
    const auto types = Types(std::make_integer_sequence<int, 300>{});
    ClassTable<int> table;
    int made = 0;
    for (int round = 0; round < 2; ++round)
        for (size_t i = 0; i < types.size(); ++i) {
            const int value = table.Get(*types[i], [&] {
                ++made;
                return static_cast<int>(i) + 1;
            });
            ASSERT_EQ(value, static_cast<int>(i) + 1) << "class " << i << ", round " << round;
            const int again = table.Get(*types[i], [&] {
                ++made;
                return -1;
            });
            ASSERT_EQ(again, value);
        }
    EXPECT_GE(made, 300);
    EXPECT_LT(made, 600) << "most classes keep their slot between the rounds";
}
