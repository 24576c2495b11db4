#pragma once

#include <functional>
#include <string>

#include "features/vaccine/review/VaccineReviewData.h"
#include "framework/core/data/HKeyValueData.h"
#include "platform/engine/Component.h"

namespace vesko {

class HDicObject;

namespace review {

// Where a card shows a review: the comment's height, the like text and whether the photos are shown differ.
enum class CardKind { ListRow, BestCard, Detail };

inline constexpr float kListCommentHeight = 240;
inline constexpr float kBestCommentHeight = 120;
inline constexpr int kEllipsisMargin = 8;
// Picture indexes of the heart button.
inline constexpr int kHeartOff = 0;
inline constexpr int kHeartOn = 1;
inline constexpr const char* kSlotColor = "#c9c9c9";

struct CardHandlers {
    std::function<void()> onHeart;
    // List rows and best cards: the detail, from `BtnDetail` and `TextComment`.
    std::function<void()> onDetail;
};

// The loads a card has started; a picture that arrives after the card was filled again, or after the card
// is gone, is dropped.
class ReviewCardLoads : public engine::Component {
public:
    int fill = 0;
};

// Fills the card's named elements from the row: info, date, pain, comment, child photo, likes, photo slots
// (not on best cards) and the tap handlers, each replacing an earlier one, so that filling again is safe.
void FillCard(HDicObject& a_card, HKeyValueDataNode& a_row, CardKind a_kind,
              const HKeyValueData& a_vaccinesByID, CardHandlers a_handlers);
// The card's like count and heart from the row (a best card shows the bare count).
void ShowLikes(HDicObject& a_card, const HKeyValueDataNode& a_row, CardKind a_kind);
std::string LikeText(const HKeyValueDataNode& a_row, CardKind a_kind);
// The heart's current picture; kHeartOff without a heart.
int HeartPicture(HDicObject& a_card);

}  // namespace review
}  // namespace vesko
