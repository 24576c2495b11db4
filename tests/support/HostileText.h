#pragma once

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "platform/engine/Object.h"
#include "platform/engine/ui/Text.h"
#include "platform/engine/ui/TextLayout.h"

namespace vesko::test {

// Data texts with the tags a rich text reads: a size that would fill the screen, a colour that hides, and
// nested styles.
inline const std::vector<std::string>& HostileTexts() {
    static const std::vector<std::string> texts = {"<size=1000>big</size>", "<color=#FFFFFF00>hidden</color>",
                                                   "<b><i>x</i></b>"};
    return texts;
}

// The label shows a_data as typed: its tags are characters on the screen (an escaped '<' is followed by a
// word joiner), not markup.
inline ::testing::AssertionResult ShowsAsTyped(const engine::Text* a_label, std::string_view a_data) {
    if (!a_label) return ::testing::AssertionFailure() << "no label";
    std::string shown = a_label->DrawLayout()->text();
    for (size_t at = shown.find("\u2060"); at != std::string::npos; at = shown.find("\u2060", at))
        shown.erase(at, 3);
    if (shown.find(a_data) == std::string::npos)
        return ::testing::AssertionFailure() << "shows \"" << shown << "\" for \"" << a_data << "\"";
    return ::testing::AssertionSuccess();
}

// Every label under a_root (inactive ones too) that was given a_data shows it as typed, and one was given it.
inline ::testing::AssertionResult ShowsAsTypedUnder(const engine::Object* a_root, std::string_view a_data) {
    if (!a_root) return ::testing::AssertionFailure() << "no object";
    int given = 0;
    for (const engine::Text* label : a_root->GetComponentsInChildren<engine::Text>(true)) {
        if (label->text().find(a_data) == std::string::npos) continue;
        ++given;
        if (auto shown = ShowsAsTyped(label, a_data); !shown)
            return shown << " in " << label->object().name();
    }
    if (given == 0) return ::testing::AssertionFailure() << "no label under " << a_root->name() << " has it";
    return ::testing::AssertionSuccess();
}

}  // namespace vesko::test
