/*
 * Checks the picker calls that end in the phone's own dialog instead of a popup, with a fake
 * platform that records each dialog and answers it on demand. A date or time alone takes this
 * route, and the answer is merged with the start value before it reaches the callback. The
 * flexible frame rate has to be off from the push until the answer. A call without a callback must
 * be turned away before anything opens or the rate changes.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "framework/core/data/DateTime.h"
#include "framework/core/data/HString.h"
#include "framework/ui/pickers/PopupDatePicker.h"
#include "framework/ui/pickers/PopupDatePickerRetStr.h"
#include "platform/engine/Log.h"
#include "tests/support/framework/NavigationFixture.h"

using namespace vesko::test::ui;
using vesko::DateTime;
using vesko::HString;
using vesko::PopupDatePicker;
using vesko::PopupDatePickerRetStr;

namespace {

using Type = PopupDatePicker::PickerType;
using Code = PopupDatePicker::ResultCode;

struct StockWorld : NavWorld {
    StockWorld() {
        // A screen is pushed and settled first, so a popup count of 0 later is about the picker
        // call alone.
        nav->PushView(View("Main"));
        Settle();
    }
};

// Records what the date callback received.
struct Answers {
    std::vector<Code> codes;
    std::vector<std::string> dates;
    PopupDatePicker::CallbackResult Callback() {
        // The callback holds a pointer to this object, so the object must stay in place until the
        // answer has arrived.
        return [this](Code a_code, DateTime a_date) {
            codes.push_back(a_code);
            dates.push_back(HString::ToDateTimeToA(a_date));
        };
    }
};

}  // namespace

TEST(DatePickerStockCallsTest, ADateOrTimeAloneOpensThePhonesDialogAndAnswersWithTheRestOfTheStartValue) {
    const DateTime start(2020, 1, 31, 12, 30, 45);
    struct Case {
        const char* what;
        Type type;
        bool ok;
        DateTime picked;
        Code code;
        const char* answer;
    };
    // The dialog's reply is a full DateTime, but only the asked part is used. A date keeps the
    // start's 12:30:45 and drops 01:02:03; a time gives 07:08 and keeps the start's second, 45,
    // not the picked 9. Cancelling hands back the start value whole.
    const Case cases[] = {
        {"date picked", Type::DATE, true, DateTime(2021, 5, 6, 1, 2, 3), Code::OK, "2021-05-06 12:30:45"},
        {"time picked", Type::TIME, true, DateTime(2021, 5, 6, 7, 8, 9), Code::OK, "2020-01-31 07:08:45"},
        {"date cancelled", Type::DATE, false, start, Code::Cancel, "2020-01-31 12:30:45"},
        {"time cancelled", Type::TIME, false, start, Code::Cancel, "2020-01-31 12:30:45"},
    };
    for (const Case& c : cases) {
        StockWorld w;
        Answers a;
        ASSERT_TRUE(w.nav->PushPopupDatePicker(start, a.Callback(), c.type)) << c.what;
        EXPECT_EQ(w.nav->GetPopupCount(), 0) << c.what << ": no popup";
        // An assertion rather than an expectation, because the next lines index the first entry.
        ASSERT_EQ(w.fake().pickers.size(), 1u) << c.what;
        EXPECT_EQ(w.fake().pickers[0].bTime, c.type == Type::TIME) << c.what;
        EXPECT_EQ(w.fake().pickers[0].dateDefault, start) << c.what;
        EXPECT_FALSE(w.nav->UseFlexibleFrameRate) << c.what << ": the governor rests while the dialog is up";

        ASSERT_TRUE(w.fake().AnswerPicker(c.ok, c.picked));
        EXPECT_EQ(a.codes, std::vector<Code>{c.code}) << c.what;
        EXPECT_EQ(a.dates, std::vector<std::string>{c.answer}) << c.what;
        EXPECT_TRUE(w.nav->UseFlexibleFrameRate) << c.what;
    }
}

TEST(DatePickerStockCallsTest, BothCallsRefuseAMissingCallback) {
    StockWorld w;
    vesko::engine::LogCapture log;
    EXPECT_FALSE(w.nav->PushPopupDatePicker(DateTime(2020, 1, 1), {}, Type::DATE));
    // With native pickers refused this call would take the popup route, so the missing callback is
    // checked on that route as well.
    EXPECT_FALSE(
        w.nav->PushPopupDatePicker(DateTime(2020, 1, 1), {}, Type::DATE_TIME, "OK", "Cancel", "", false));
    EXPECT_FALSE(w.nav->PushPopupDatePickerRetStr("2019-00-00", {}));
    EXPECT_EQ(w.nav->GetPopupCount(), 0);
    EXPECT_TRUE(w.fake().pickers.empty()) << "no dialog either";
    EXPECT_TRUE(w.nav->UseFlexibleFrameRate);
    // One warning for each of the three refused calls.
    EXPECT_EQ(log.Count(vesko::engine::LogLevel::Warning, "no callback"), 3);
}
