/*
 * Checks who receives a reading when registrations of the same kind replace each other, and how a
 * registration ends. Each kind has one current receiver, tied to a movable handle, and the
 * delivery calls return whether a receiver was there.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/device/nfc/NFCReceivers.h"

using namespace vesko;

TEST(NFCReceiversTest, TheLatestRegistrationOfAKindReceivesUntilItsHandleGoes) {
    std::vector<std::string> got;
    auto screen = [&](const char* a_who) {
        return [&got, a_who](float a_f, const std::string& a_src) {
            got.push_back(std::string(a_who) + " " + std::to_string(static_cast<int>(a_f)) + " " + a_src);
        };
    };
    EXPECT_FALSE(NFCReceivers::SetInputTemp(1, "NFC")) << "none registered";
    auto first = NFCReceivers::RegisterInputTemp(screen("first"));
    auto second = NFCReceivers::RegisterInputTemp(screen("second"));
    EXPECT_TRUE(NFCReceivers::SetInputTemp(2, "NFC"));
    // The second registration has already replaced this one, so its handle must not remove the
    // newer receiver.
    first.Reset();
    EXPECT_TRUE(NFCReceivers::IsRegistered(NFCReceivers::Kind::InputTemp)) << "the replaced one ends nothing";
    NFCReceivers::SetInputTemp(3, "NFC");
    EXPECT_FALSE(NFCReceivers::SetVaccineInputFever(3, "NFC")) << "kinds are apart";
    {
        NFCReceivers::Registration moved = std::move(second);
        // A handle that was moved from owns nothing, so this reset leaves the receiver in place
        // until the block ends.
        second.Reset();
        NFCReceivers::SetInputTemp(4, "NFC");
    }
    EXPECT_FALSE(NFCReceivers::IsRegistered(NFCReceivers::Kind::InputTemp)) << "ended with the moved handle";
    EXPECT_FALSE(NFCReceivers::SetInputTemp(5, "NFC"));
    EXPECT_EQ(got, (std::vector<std::string>{"second 2 NFC", "second 3 NFC", "second 4 NFC"}));
}

TEST(NFCReceiversTest, AReceiverMayEndItsOwnRegistrationWhileItRuns) {
    int closed = 0;
    NFCReceivers::Registration guide;
    // The lambda resets the handle that owns it, so the callable must stay valid until its call
    // returns. The second call then finds no receiver.
    guide = NFCReceivers::RegisterGuideNFC([&] {
        ++closed;
        guide.Reset();
    });
    EXPECT_TRUE(NFCReceivers::CloseGuidePrompt());
    EXPECT_FALSE(NFCReceivers::CloseGuidePrompt());
    EXPECT_EQ(closed, 1);
}
