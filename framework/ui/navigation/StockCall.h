#pragma once

#include "framework/core/data/HParams.h"

namespace vesko {

class HNavigation;

namespace engine {
struct TemplateRef;
}

// What the navigation's stock calls share: their refusals and their push of a fresh popup.
namespace stock_call {

// Logs why the call shows nothing; false, the call's answer.
bool Refused(const char* a_szCall, const char* a_szWhy);

// A fresh instance of the template, pushed with the bag over the dimmed background; false when the template
// gives no popup.
bool Push(HNavigation& a_nav, const engine::TemplateRef& a_template, HParams a_bag);

}  // namespace stock_call

}  // namespace vesko
