/*
 * Sends the like or unlike for one card and merges the server's answer into the row, which the
 * caller's callback then redraws. The picture number passed in decides the direction, so nothing
 * is read from the row but its id.
 */
#include "features/vaccine/review/VaccineReviewLike.h"

#include <cstdlib>
#include <optional>
#include <string>
#include <utility>

#include "app/core/server/ApiManager.h"
#include "features/vaccine/review/VaccineReviewCard.h"
#include "platform/engine/Task.h"

namespace vesko::review {

void ToggleLike(RowPtr a_row, int a_nHeartPicture, engine::Ref<engine::Component> a_screen,
                std::function<void(const RowPtr&)> a_onUpdated) {
    if (!a_row) return;
    // A row without `_id` yields 0, because strtoll finds no digits in "", and the request still
    // goes out with that id.
    const int64_t id = std::strtoll(IdOf(*a_row).c_str(), nullptr, 10);
    ApiManager& api = ApiManager::current();
    engine::Task<std::string> call =
        a_nHeartPicture == kHeartOn ? api.UnlikeVaccineReview(id) : api.LikeVaccineReview(id);
    engine::Spawn(std::move(call),
                  std::function<void(std::string)>(
                      [a_row, a_screen, onUpdated = std::move(a_onUpdated)](std::string a_strReply) {
                          // The screen is tested before the row is touched, so an answer that
                          // outlives the screen leaves even the shared row as it was.
                          if (!a_screen.Get()) return;
                          std::optional<HKeyValueData> reply = SuccessReply(a_strReply);
                          if (!reply) return;
                          if (HKeyValueDataNode* data = reply->FindChild("data")) CopyMembers(*a_row, *data);
                          if (onUpdated) onUpdated(a_row);
                      }));
}

}  // namespace vesko::review
