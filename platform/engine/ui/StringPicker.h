#pragma once

#include <string>

#include "platform/engine/Component.h"

namespace vesko::engine {

template <class T>
class KindBuilder;

// The owner of one or more wheels (PickerScrollRect) below it: the entries of every wheel ask it for their
// texts by column and entry index. The base answers "" and ignores selections; kinds that fill it register
// with .Base<engine::StringPicker>() so that template events can still call OnSelectItem.
class StringPicker : public Component {
public:
    StringPicker() = default;
    StringPicker(const StringPicker&) = default;

    virtual std::string GetText(int a_nColumnIndex, int a_nIndex);
    virtual void OnSelectItem(int a_nIndex);

    // Every wheel below asks its visible entries for their texts again, after the data behind them changed.
    void RefreshTexts();

    static void DescribeKind(KindBuilder<StringPicker>& a_b);
};

}  // namespace vesko::engine
