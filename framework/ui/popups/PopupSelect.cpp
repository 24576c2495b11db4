/*
 * Shows one button group of the template and turns each press into a number for the bag's
 * callback. Awake installs the back key; Start runs OnInit, which hides the groups, shows the
 * selected one and gives its buttons listeners that lead to OnSelect. OnInit adds listeners
 * without removing earlier ones, so it should run once per popup.
 */
#include "framework/ui/popups/PopupSelect.h"

#include <string>

#include "framework/ui/popups/ClosePopup.h"
#include "framework/ui/popups/PopupBag.h"
#include "framework/ui/popups/PopupScript.h"
#include "framework/ui/screens/HPopup.h"
#include "platform/engine/Log.h"
#include "platform/engine/Object.h"
#include "platform/engine/Registry.h"
#include "platform/engine/ui/Button.h"
#include "platform/engine/ui/RectTransform.h"

namespace vesko {

namespace {
constexpr const char* kWho = "PopupSelect";
}

void PopupSelect::Awake() {
    HDicObject::Awake();
    popup_script::InstallBackKey(*this);
}

void PopupSelect::Start() { OnInit(); }

void PopupSelect::OnInit() {
    if (HPopup* popup = ViewComponent.Get()) Params = popup->Params;
    InitDicObject();
    const CallbackResult* cb = popup_bag::Read<CallbackResult>(Params, "Callback", kWho);
    m_cb = cb ? *cb : CallbackResult();

    // The selected group is hidden here too, so a wrong number leaves no group showing from the
    // template.
    for (const auto& group : Group)
        if (engine::RectTransform* rect = group.Get()) rect->object().SetActive(false);

    // With three groups 0 to 2 are valid; 3, -1 or an empty reference gives null and ends in the
    // warning. The sign is tested before the cast, which would turn -1 into a huge index.
    const int selected = Params.GetInt("SelectedGroup");
    engine::RectTransform* shown =
        selected >= 0 && static_cast<size_t>(selected) < Group.size() ? Group[selected].Get() : nullptr;
    if (!shown) {
        engine::Log::Warning(std::string(kWho) + ": no group " + std::to_string(selected) + " among the " +
                             std::to_string(Group.size()) + " of the template; none is shown");
        return;
    }
    // Must come before the search below, which leaves out inactive objects and would find no
    // button in a hidden group.
    shown->object().SetActive(true);
    engine::Ref<PopupSelect> self(this);
    int number = 0;
    for (engine::Button* button : shown->object().GetComponentsInChildren<engine::Button>(false)) {
        // The number is captured by value, so three buttons report 0, 1 and 2 and not the final
        // count.
        button->onClick().AddListener([self, number] {
            if (PopupSelect* s = self.Get()) s->OnSelect(number);
        });
        ++number;
    }
}

// No flag stops a second report: the popup stays open and each press calls the callback again.
void PopupSelect::OnSelect(int a_nIndex) {
    if (IsDestroyed()) return;
    // A copy: the callback may close this popup (and so this script) itself.
    if (CallbackResult cb = m_cb) cb(a_nIndex, Params);
}

void PopupSelect::OnBtnClose() {
    // Its own container: a popup opened from the callback stays.
    ClosePopup(ViewComponent.Get());
}

VESKO_COMPONENT(PopupSelect, .Base<HDicObject>()
                                 .Field("ViewComponent", &PopupSelect::ViewComponent)
                                 .Field("Group", &PopupSelect::Group)
                                 .Method("OnInit", &PopupSelect::OnInit)
                                 .Method("OnBtnClose", &PopupSelect::OnBtnClose)
                                 .Method("OnBtnEscape", &PopupSelect::OnBtnEscape));

}  // namespace vesko
