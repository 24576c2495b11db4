/*
 * Gives pickers a base that answers empty texts and ignores selections, and passes a refresh on to
 * the wheels found below its object, so that derived kinds override only what they need.
 */
#include "platform/engine/ui/StringPicker.h"

#include "platform/engine/Object.h"
#include "platform/engine/Registry.h"
#include "platform/engine/ui/PickerScrollRect.h"

namespace vesko::engine {

std::string StringPicker::GetText(int, int) { return {}; }

void StringPicker::OnSelectItem(int) {}

void StringPicker::RefreshTexts() {
    for (PickerScrollRect* wheel : object().GetComponentsInChildren<PickerScrollRect>(true))
        wheel->RefreshTexts();
}

void StringPicker::DescribeKind(KindBuilder<StringPicker>& a_b) {
    a_b.Method("OnSelectItem", &StringPicker::OnSelectItem)
        .Method("RefreshTexts", &StringPicker::RefreshTexts);
}

}  // namespace vesko::engine
