#pragma once

#include <string>

#include "platform/engine/Component.h"

namespace vesko {

namespace engine {
class Object;
}  // namespace engine

// The sentence a list shows where it has no rows, so that an empty or unreachable list never reads as a blank
// area: the empty-state sentence after a load that brought no rows, the offline sentence when the rows could
// not be loaded (no connection, or no usable reply). It lives on a child "ListStateMessage" of the list's
// object, made at the first need and drawn over the list's area: a centred dark grey text whose language
// selector holds the sentence's key, so that a language switch reads it again. Main thread only.
class ListStateMessage : public engine::Component {
public:
    enum class State { Hidden, Empty, Offline, Prompt };

    static constexpr const char* kObjectName = "ListStateMessage";
    static constexpr const char* kEmptyKey = "TEXT_LIST_EMPTY";
    static constexpr const char* kOfflineKey = "TEXT_NOT_CONNECTED_INTERNET";

    ListStateMessage() = default;
    ListStateMessage(const ListStateMessage&) : engine::Component() {}

    // The message over that list object, made when missing; none without an object.
    static ListStateMessage* On(engine::Object* a_list);
    // The message already over that list object, if any (never makes one).
    static ListStateMessage* Find(const engine::Object* a_list);

    // What the list says in place of rows: Hidden when it has no message.
    static State StateOf(const engine::Object* a_list);

    // After a load: hidden when the list has rows, else the empty-state sentence.
    static void Loaded(engine::Object* a_list, int a_nRows);
    // After a load that failed or could not start: hidden while rows are still shown, else the offline
    // sentence.
    static void Failed(engine::Object* a_list, int a_nRowsShown);
    // While a load runs or when the list is not the one shown.
    static void Hide(engine::Object* a_list);
    // Before anything can be loaded: the sentence of that text key, which says what to choose first.
    static void Prompt(engine::Object* a_list, std::string a_strKey);

    void Show(State a_state);
    State state() const { return m_state; }

private:
    State m_state = State::Hidden;
    std::string m_strPromptKey;
};

}  // namespace vesko
