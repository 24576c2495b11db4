#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace vesko::test {

// What a test program can reach from one packaged template: the template, every template its fields name
// (a navigation's screens, popups and overlays), theirs in turn, and so on.
struct ReachedTemplates {
    std::vector<std::string> read;        // the paths that read, in the order they were reached
    std::vector<std::string> unreadable;  // "path: first error" for each that did not
};

// Reads them from the packaged templates against the component kinds this process has registered, so that a
// program whose tests open a navigation finds out when it lacks a layer's kinds.
ReachedTemplates ReachFrom(std::string_view a_root);

}  // namespace vesko::test
