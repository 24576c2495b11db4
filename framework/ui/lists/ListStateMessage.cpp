/*
 * Finds, builds and switches the text that stands in for a list's rows. Loaded and Failed without
 * rows, and Prompt, go through On, which builds the child once and then reuses it; Hide and
 * StateOf go through Find and so build nothing. Each of these changes ends in Show, which records
 * the state, hands the language selector its key and turns the child on or off. The child is
 * looked up by name on every call, so no pointer to it is kept here.
 */
#include "framework/ui/lists/ListStateMessage.h"

#include <utility>

#include "framework/ui/widgets/HLanguageSelector.h"
#include "platform/engine/Object.h"
#include "platform/engine/Registry.h"
#include "platform/engine/ui/CanvasScaler.h"
#include "platform/engine/ui/RectTransform.h"
#include "platform/engine/ui/Text.h"

namespace vesko {

namespace {

// #616161: 5.7:1 on the lists' light grey (#F5F5F5), 6.2:1 on white.
constexpr engine::Color kTextColor{0x61 / 255.0f, 0x61 / 255.0f, 0x61 / 255.0f, 1};
// On the phone's 1920-unit tall canvas; other canvases (the clinic's) scale both with their height.
constexpr float kFontSize = 44;
constexpr float kCanvasHeight = 1920;
// Kept clear of the list's sides, as the notices' offline text is.
constexpr float kSideMargin = 80;

}  // namespace

ListStateMessage* ListStateMessage::Find(const engine::Object* a_list) {
    engine::Object* child = a_list ? a_list->FindChild(kObjectName) : nullptr;
    return child ? child->GetComponent<ListStateMessage>() : nullptr;
}

ListStateMessage::State ListStateMessage::StateOf(const engine::Object* a_list) {
    const ListStateMessage* message = Find(a_list);
    return message ? message->state() : State::Hidden;
}

ListStateMessage* ListStateMessage::On(engine::Object* a_list) {
    if (!a_list) return nullptr;
    if (ListStateMessage* found = Find(a_list)) return found;
    const engine::CanvasScaler* scaler = a_list->GetComponentInParent<engine::CanvasScaler>();
    // A 1280-unit tall canvas gives 1280 / 1920 = 0.667, so the font size below becomes 29.33 +
    // 0.5, cut to 29. Without a scaler, or with a height of zero, the scale is 1.
    const float scale =
        scaler && scaler->referenceResolution().y > 0 ? scaler->referenceResolution().y / kCanvasHeight : 1;
    engine::Object* o = engine::Object::Create(kObjectName, a_list);
    // Stretched over the whole list, so it follows the list's size; the negative width takes the
    // scaled margin off each side.
    engine::RectTransform::Ensure(*o)->Set({0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0},
                                           {-2 * kSideMargin * scale, 0});
    auto* text = o->AddComponent<engine::Text>();
    text->SetFontSize(static_cast<int>(kFontSize * scale + 0.5f));
    text->SetAlignment(engine::TextAnchor::MiddleCenter);
    text->SetColor(kTextColor);
    text->SetRaycastTarget(false);
    auto* selector = o->AddComponent<HLanguageSelector>();
    selector->TargetText.Reset(text);
    auto* message = o->AddComponent<ListStateMessage>();
    // Starts inactive to match the initial Hidden state, until Show turns it on.
    o->SetActive(false);
    return message;
}

void ListStateMessage::Loaded(engine::Object* a_list, int a_nRows) {
    if (a_nRows > 0) {
        Hide(a_list);
    } else if (ListStateMessage* message = On(a_list)) {
        message->Show(State::Empty);
    }
}

// With 3 rows still on screen a failure shows no sentence; with 0 it shows the offline one.
void ListStateMessage::Failed(engine::Object* a_list, int a_nRowsShown) {
    if (a_nRowsShown > 0) {
        Hide(a_list);
    } else if (ListStateMessage* message = On(a_list)) {
        message->Show(State::Offline);
    }
}

void ListStateMessage::Hide(engine::Object* a_list) {
    if (ListStateMessage* message = Find(a_list)) message->Show(State::Hidden);
}

void ListStateMessage::Prompt(engine::Object* a_list, std::string a_strKey) {
    if (ListStateMessage* message = On(a_list)) {
        // Stored before Show, which reads it for this state; the other two sentences have fixed
        // keys.
        message->m_strPromptKey = std::move(a_strKey);
        message->Show(State::Prompt);
    }
}

void ListStateMessage::Show(State a_state) {
    m_state = a_state;
    if (a_state != State::Hidden) {
        if (auto* selector = object().GetComponent<HLanguageSelector>()) {
            selector->LanguageStringName = a_state == State::Empty     ? kEmptyKey
                                           : a_state == State::Offline ? kOfflineKey
                                                                       : m_strPromptKey;
            if (!selector->TargetText) selector->TargetText.Reset(object().GetComponent<engine::Text>());
            selector->UpdateLanguage();
        }
        // Over the rows' area, after anything the list holds.
        object().SetAsLastSibling();
    }
    // Comes last, so the object appears with its sentence and sibling order already set.
    object().SetActive(a_state != State::Hidden);
}

VESKO_COMPONENT(ListStateMessage);

}  // namespace vesko
