/*
 * Fetches one wheel entry's text from the picker and puts it into the text component found from
 * its object.
 */
#include "platform/engine/ui/StringPickerItem.h"

#include <exception>

#include "platform/engine/Log.h"
#include "platform/engine/Object.h"
#include "platform/engine/Registry.h"
#include "platform/engine/ui/StringPicker.h"
#include "platform/engine/ui/Text.h"

namespace vesko::engine {

void StringPickerItem::Show(int a_nIndex, StringPicker* a_picker) {
    // Stored before the picker is asked, so the index holds even when GetText throws.
    m_nIndex = a_nIndex;
    std::string shown;
    // The picker's text is the application's code: a failure shows an empty entry, not a broken frame.
    try {
        if (a_picker) shown = a_picker->GetText(ColumnIndex, a_nIndex);
    } catch (const std::exception& e) {
        Log::Exception(std::string("StringPicker.GetText: ") + e.what());
    } catch (...) {
        Log::Exception("StringPicker.GetText: unknown exception");
    }
    // Reached after every outcome: without a picker or after an exception the string is still
    // empty, which clears what a reused copy showed before.
    if (Text* t = object().GetComponentInChildren<Text>(true)) t->SetText(std::move(shown));
}

std::string StringPickerItem::text() const {
    const Text* t = object().GetComponentInChildren<Text>(true);
    return t ? t->text() : std::string{};
}

void StringPickerItem::DescribeKind(KindBuilder<StringPickerItem>& a_b) {
    a_b.Field("ColumnIndex", &StringPickerItem::ColumnIndex);
}

}  // namespace vesko::engine
