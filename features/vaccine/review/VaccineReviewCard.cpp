/*
 * Fills the named elements of a review card from one row of data, for list rows, best cards and
 * the detail. FillCard runs the whole sequence and may run again on the same card, so each step
 * first clears or replaces what the last fill left. Pictures arrive later through LoadInto, which
 * compares the card's fill number with the one it started under and drops late ones. ShowLikes can
 * also be called alone to refresh just the count and the heart.
 */
#include "features/vaccine/review/VaccineReviewCard.h"

#include <utility>
#include <vector>

#include "app/core/model/AppData.h"
#include "framework/core/data/HString.h"
#include "framework/core/data/HTime.h"
#include "framework/core/resources/HResLoader.h"
#include "framework/core/resources/HUtil.h"
#include "framework/core/text/Language.h"
#include "framework/ui/navigation/Navigation.h"
#include "framework/ui/widgets/HDicMark.h"
#include "framework/ui/widgets/HDicObject.h"
#include "framework/ui/widgets/HSpriteSelector.h"
#include "platform/engine/Object.h"
#include "platform/engine/Ref.h"
#include "platform/engine/Url.h"
#include "platform/engine/ui/Button.h"
#include "platform/engine/ui/Image.h"
#include "platform/engine/ui/LayoutElement.h"
#include "platform/engine/ui/Text.h"

namespace vesko::review {

namespace {

// 201 is 0xC9, so this is the same grey as kSlotColor in the header. It fills a photo slot until
// its picture arrives.
constexpr engine::Color kSlot{201 / 255.f, 201 / 255.f, 201 / 255.f, 1};
constexpr engine::Color kClear{0, 0, 0, 0};
// A thumbnail or child photo address this short is a placeholder, not a picture.
constexpr size_t kMinAddress = 5;

// A name the card does not have is skipped, so layouts with different elements can share the same
// filling code.
void SetText(HDicObject& a_card, const char* a_szName, std::string a_strText) {
    // A review is other users' text (names, counts, memos): shown as typed.
    if (engine::Text* t = a_card.Texts[a_szName]) t->SetPlainText(std::move(a_strText));
}

// Clears the old listeners before adding the new one; otherwise a card filled twice would run its
// handler twice per tap. An empty handler leaves the button without an action.
void OnTap(engine::Button* a_button, std::function<void()> a_handler) {
    if (!a_button) return;
    a_button->onClick().RemoveAllListeners();
    if (a_handler) a_button->onClick().AddListener(std::move(a_handler));
}

HSpriteSelector* Selector(engine::Component* a_on) {
    return a_on ? a_on->object().GetComponent<HSpriteSelector>() : nullptr;
}

// The length must be above kMinAddress: 5 characters are refused, 6 pass on to the web address
// check.
bool UsablePicture(const std::string& a_strUrl) {
    return a_strUrl.size() > kMinAddress && engine::IsWebAddress(a_strUrl);
}

// Loads the address through the image cache and hands the picture to the image unless the card was filled
// again or is gone by then.
void LoadInto(ReviewCardLoads& a_loads, engine::Image& a_image, const std::string& a_strUrl,
              std::function<void(engine::Image&, const engine::SpriteHandle&)> a_arrived) {
    const engine::Ref<ReviewCardLoads> loads(&a_loads);
    const engine::Ref<engine::Image> image(&a_image);
    // The number is copied now and compared on arrival: a picture requested under fill 1 is
    // dropped once the card has reached fill 2.
    const int fill = a_loads.fill;
    HResLoader::LoadSprite(
        a_strUrl,
        [loads, image, fill, arrived = std::move(a_arrived)](engine::SpriteHandle a_sprite) {
            // The Ref is tested before `fill` is read through it, since the card may be gone by
            // then.
            if (!loads.Get() || loads->fill != fill || !image.Get()) return;
            arrived(*image.Get(), a_sprite);
        },
        true);
}

void FitComment(HDicObject& a_card, HKeyValueDataNode& a_row, CardKind a_kind) {
    engine::Text* comment = a_card.Texts["TextComment"];
    if (!comment) return;
    const std::string memo = Text(a_row, "memo");
    comment->SetPlainText(memo);
    // The detail shows the whole memo; only the other two kinds are cut to a height, 240 for a
    // list row and 120 for a best card.
    if (a_kind == CardKind::Detail) return;
    const float height = a_kind == CardKind::ListRow ? kListCommentHeight : kBestCommentHeight;
    HUtil::AutoEllipsis(comment, height, memo, kEllipsisMargin, "\u2026");
    if (a_kind != CardKind::ListRow) return;
    HDicMark* line = a_card.DicMarks["Line03"];
    engine::LayoutElement* element = line ? line->layoutElement() : nullptr;
    if (!element) return;
    const float fitted = comment->preferredHeight();
    // The line is only ever lowered to fit a short comment: with a minimum of 240, a comment of 90
    // brings it down to 90, while one of 240 leaves it alone.
    if (fitted < element->minHeight()) {
        element->SetMinHeight(fitted);
        element->SetPreferredHeight(fitted);
    }
}

void ShowChildPhoto(HDicObject& a_card, HKeyValueDataNode& a_row, ReviewCardLoads& a_loads) {
    engine::Image* photo = a_card.Images["ImgPhoto"];
    if (!photo) return;
    // Cleared before the address is checked, so a reused card does not keep showing the previous
    // child when this row has no photo.
    photo->SetSprite(nullptr);
    photo->SetColor(kClear);
    const std::string url = Text(a_row, "url_baby_photo");
    if (!UsablePicture(url)) return;
    LoadInto(a_loads, *photo, url, [](engine::Image& a_image, const engine::SpriteHandle& a_sprite) {
        // A failed load leaves the image transparent.
        if (!a_sprite) return;
        a_image.SetSprite(a_sprite);
        a_image.SetColor(engine::Color::White());
    });
}

void ShowPhotos(HDicObject& a_card, HKeyValueDataNode& a_row, ReviewCardLoads& a_loads) {
    HDicMark* area = a_card.DicMarks["ImgArea"];
    std::vector<engine::Image*> slots;
    // Collects "Img1", "Img2" and so on up to the first missing name, so the slots must be
    // numbered without gaps. How many there are limits how many photos the card shows.
    for (int i = 1;; ++i) {
        engine::Image* slot = a_card.Images["Img" + std::to_string(i)];
        if (!slot) break;
        // Each slot starts hidden; the loop below switches on only those that have a picture to
        // load.
        slot->object().SetActive(false);
        slots.push_back(slot);
    }
    const std::vector<Photo> photos = PhotosOf(a_row);
    // Depends on whether the row has entries at all, not on whether their thumbnails are usable.
    if (area) area->object().SetActive(!photos.empty());
    // Entry i has slot i + 1 of its own: a slot whose entry has no usable thumbnail stays hidden.
    for (size_t i = 0; i < photos.size() && i < slots.size(); ++i) {
        const Photo& photo = photos[i];
        if (!UsablePicture(photo.thumb)) continue;
        engine::Image* slot = slots[i];
        slot->object().SetActive(true);
        slot->SetSprite(nullptr);
        slot->SetColor(kSlot);
        engine::Object* loading = slot->object().Find("Loading");
        if (loading) loading->SetActive(true);
        // Copied for the tap handler, because `photos` is gone by the time the user taps.
        const std::string url = photo.url;
        OnTap(slot->object().GetComponent<engine::Button>(), [url] {
            // The full picture's address is checked at the tap, separately from the thumbnail's: a
            // slot can show its thumbnail and still open nothing.
            if (!UsablePicture(url)) return;
            if (Navigation* nav = Navigation::current()) nav->PushImageView(url, nullptr, true);
        });
        const engine::Ref<engine::Object> spinner(loading);
        LoadInto(a_loads, *slot, photo.thumb,
                 [spinner](engine::Image& a_image, const engine::SpriteHandle& a_sprite) {
                     if (a_sprite) {
                         a_image.SetSprite(a_sprite);
                         a_image.SetColor(engine::Color::White());
                     }
                     // The spinner stops after a failed load too; the slot then stays grey.
                     if (engine::Object* s = spinner.Get()) s->SetActive(false);
                 });
    }
}

}  // namespace

// A best card gets the bare count, such as "12"; the other kinds get the language text with its
// "[n]" replaced by 12.
std::string LikeText(const HKeyValueDataNode& a_row, CardKind a_kind) {
    const std::string count = Text(a_row, "like_cnt");
    if (a_kind == CardKind::BestCard) return count;
    std::string text = Language::GetString("POPUP_VACCINE_REVIEW_TEXT19_CODE");
    HString::ReplaceAll(text, "[n]", count);
    return text;
}

void ShowLikes(HDicObject& a_card, const HKeyValueDataNode& a_row, CardKind a_kind) {
    SetText(a_card, "TextHeart", LikeText(a_row, a_kind));
    engine::Button* heart = a_card.Buttons["BtnHeart"];
    if (!heart) return;
    if (HSpriteSelector* pictures = Selector(heart))
        pictures->Select(IsOwnLike(a_row, AppData::current().user.UserNo) ? kHeartOn : kHeartOff);
    // Enabled on each call, so a heart that was switched off earlier takes taps again once its
    // state is shown.
    heart->SetInteractable(true);
}

int HeartPicture(HDicObject& a_card) {
    HSpriteSelector* pictures = Selector(a_card.Buttons["BtnHeart"]);
    return pictures ? pictures->SelectorIndex : kHeartOff;
}

void FillCard(HDicObject& a_card, HKeyValueDataNode& a_row, CardKind a_kind,
              const HKeyValueData& a_vaccinesByID, CardHandlers a_handlers) {
    a_card.InitDicObject();
    ReviewCardLoads* loads = a_card.object().GetComponent<ReviewCardLoads>();
    if (!loads) loads = a_card.object().AddComponent<ReviewCardLoads>();
    // Raised before loads are started below: pictures of the previous fill become outdated at
    // once, and the new ones are started under the new number.
    ++loads->fill;

    SetText(a_card, "TextInfo", InfoText(a_row, a_vaccinesByID));
    SetText(a_card, "TextDate", DateText(Text(a_row, "reg_time"), HTime::Now()));
    // One value picks both the picture and the label. A row without a readable pain gives 0, hence
    // picture 0 and the label for 0.
    const int pain = Int(a_row, "pain");
    if (HSpriteSelector* pictures = Selector(a_card.Images["ImgPain"])) pictures->Select(pain);
    SetText(a_card, "TextPain", Language::GetString(PainLabelKey(pain)));
    FitComment(a_card, a_row, a_kind);
    ShowChildPhoto(a_card, a_row, *loads);
    ShowLikes(a_card, a_row, a_kind);

    OnTap(a_card.Buttons["BtnHeart"], std::move(a_handlers.onHeart));
    if (a_kind != CardKind::Detail) {
        // onDetail is copied because two buttons use it, while onHeart has one user and is moved.
        // On a detail card these two buttons are left untouched.
        OnTap(a_card.Buttons["BtnDetail"], a_handlers.onDetail);
        OnTap(a_card.Buttons["TextComment"], a_handlers.onDetail);
    }
    if (a_kind != CardKind::BestCard) ShowPhotos(a_card, a_row, *loads);
}

}  // namespace vesko::review
