/*
 * Builds one configuration tree from a packaged JSON resource, laying the section of the build
 * mode over the common one, and answers lookups from it. The tree is built at the first lookup or
 * by an explicit Init, which replaces it. Readers take a shared pointer under the lock and search
 * the tree after releasing it.
 */
#include "framework/core/text/Config.h"

#include <memory>
#include <mutex>

#include "framework/core/data/HKeyValueData.h"

namespace vesko {

namespace {

struct State {
    // Guards the pointer below, not the contents of the tree it points to.
    std::mutex lock;
    std::shared_ptr<HKeyValueData> configData;
};

State& state() {
    static State s;
    return s;
}

std::shared_ptr<HKeyValueData> Build() {
    auto merged = std::make_shared<HKeyValueData>();
    HKeyValueData resource =
        HKeyValueData::LoadJsonStringFromResource("String/config").value_or(HKeyValueData());
    if (HKeyValueDataNode* common = resource.FindChild("COMMON")) {
        for (int i = 0; i < common->Count(); ++i) {
            const auto child = (*common)[i];
            if (child) merged->SetChild(child->Key(), child);
        }
    }
    if (HKeyValueDataNode* mode = resource.FindChild(Config::AppModeName(Config::BUILD_MODE))) {
        for (int i = 0; i < mode->Count(); ++i) {
            const auto child = (*mode)[i];
            if (!child) continue;
            // The common entry of the same key goes first, so that the mode's child takes its
            // place, subtree included, and is not merged with it.
            merged->RemoveKey(child->Key());
            merged->SetChild(child->Key(), child);
        }
    }
    return merged;
}

// The loaded configuration, loading it at first use.
std::shared_ptr<HKeyValueData> Loaded() {
    std::lock_guard guard(state().lock);
    // Built with the lock held, so threads that arrive together at first use share one tree.
    if (!state().configData) state().configData = Build();
    return state().configData;
}

}  // namespace

void Config::Init() {
    // Built before the lock is taken, so readers go on with the old tree meanwhile; those already
    // holding it keep it alive after the swap.
    auto data = Build();
    std::lock_guard guard(state().lock);
    state().configData = std::move(data);
}

std::string Config::GetString(std::string_view a_strName) {
    const auto data = Loaded();
    const HKeyValueDataNode* node = data->FindChild(a_strName);
    return node ? node->Value() : std::string();
}

HKeyValueDataNode::Ptr Config::GetNode(std::string_view a_strName) {
    const auto data = Loaded();
    const HKeyValueDataNode* node = data->FindChild(a_strName);
    // The result shares ownership of the node, which therefore outlives a replacement of the tree
    // by Init.
    return node ? const_cast<HKeyValueDataNode*>(node)->shared_from_this() : nullptr;
}

const std::string& Config::APP_MODE_PREFIX() {
    // Worked out at the first call and then fixed; MODE_DEV gives "MODE_DEV_", MODE_NORMAL an
    // empty prefix.
    static const std::string prefix =
        BUILD_MODE == AppMode::MODE_NORMAL ? std::string() : std::string(AppModeName(BUILD_MODE)) + "_";
    return prefix;
}

const char* Config::AppModeName(AppMode a_mode) {
    // These texts are also the section keys Build looks up in the resource, so changing one here
    // alone loses that mode's overrides.
    switch (a_mode) {
        case AppMode::MODE_NORMAL:
            return "MODE_NORMAL";
        case AppMode::MODE_SP_IND:
            return "MODE_SP_IND";
        case AppMode::MODE_NORMAL_TEST_API:
            return "MODE_NORMAL_TEST_API";
        case AppMode::MODE_DEV:
            return "MODE_DEV";
        case AppMode::MODE_DEV_QV:
            return "MODE_DEV_QV";
        case AppMode::MODE_HOSPITAL_PC:
            return "MODE_HOSPITAL_PC";
        case AppMode::MODE_HOSPITAL_PC_DEV:
            return "MODE_HOSPITAL_PC_DEV";
    }
    return "";
}

}  // namespace vesko
