// The navigation's stock wheel picker call.

#include <string>
#include <utility>

#include "framework/core/data/HParams.h"
#include "framework/ui/navigation/HNavigation.h"
#include "framework/ui/navigation/StockCall.h"
#include "framework/ui/pickers/PopupScrollPicker.h"

namespace vesko {

// Collects the picker's arguments under fixed string keys in one parameter bag and passes it with
// _PopupScrollPicker to the shared stock-call push, whose result becomes the return value. The
// keys are the only link to whoever reads the bag, so a key changed here has to change there too.
bool HNavigation::PushPopupScrollPicker(PopupScrollPicker::ColumnItems a_columnItems,
                                        PopupScrollPicker::CallbackResult a_cb,
                                        const std::string& a_strPosBtnText,
                                        const std::string& a_strNegBtnText, const std::string& a_strTitle,
                                        std::optional<engine::RectOffset> a_padding, float a_fSpacing,
                                        bool a_bUseCustomInput, int a_keyboardType,
                                        PopupScrollPicker::TypedPositions a_typedPositions) {
    // Tested before the bag is filled, since the callback is moved into it two lines below.
    if (!a_cb) return stock_call::Refused("PushPopupScrollPicker", "no callback");
    HParams bag;
    // An unset padding is stored as four zeros, so the key is present either way.
    bag.Set("Callback", std::move(a_cb))
        .Set("ColumnItems", std::move(a_columnItems))
        .Set("Padding", a_padding.value_or(engine::RectOffset{0, 0, 0, 0}))
        .SetFloat("Spacing", a_fSpacing)
        .SetString("TitleText", a_strTitle)
        .SetString("PosBtnText", a_strPosBtnText)
        .SetString("NegBtnText", a_strNegBtnText)
        .SetBool("UseCustomInput", a_bUseCustomInput)
        .SetInt("KeyboardType", a_keyboardType);
    // Unlike the padding, this key is left out when unset.
    if (a_typedPositions) bag.Set("TypedPositions", std::move(a_typedPositions));
    return stock_call::Push(*this, _PopupScrollPicker, std::move(bag));
}

}  // namespace vesko
