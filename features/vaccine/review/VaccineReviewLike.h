#pragma once

#include <functional>

#include "features/vaccine/review/VaccineReviewData.h"
#include "platform/engine/Component.h"
#include "platform/engine/Ref.h"

namespace vesko::review {

// The like toggle of a card: the heart showing the user's like (picture 1) sends an unlike, else a like, for
// the row's `_id`. Nothing changes before the answer; on rc 1 every member of the reply's `data` is copied
// onto the row and the screen's own update runs. Any other answer, or one that comes after the screen is
// gone, changes nothing.
void ToggleLike(RowPtr a_row, int a_nHeartPicture, engine::Ref<engine::Component> a_screen,
                std::function<void(const RowPtr&)> a_onUpdated);

}  // namespace vesko::review
