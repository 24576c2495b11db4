#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "platform/engine/Log.h"
#include "platform/engine/ui/NativeKeyboard.h"
#include "platform/engine/ui/UiSystem.h"
#include "tests/platform/phone/native/AndroidWorld.h"
#include "tests/support/ScopedEnv.h"
#include "tests/support/TempDir.h"

using vesko::engine::LogCapture;
using vesko::engine::LogLevel;
using vesko::phone::AndroidSide;
using vesko::phone::NativeDialogPresenter;
using vesko::phone::NativeEntry;
using vesko::phone::NativeSideSlot;
using vesko::test::AndroidWorld;
using vesko::test::NativeMessage;

namespace {

// Builds a request with its "cbid" as text. The extra part is placed before the closing brace as
// it is, so it must begin with a comma and hold complete members.
std::string Routed(int a_nCbid, const std::string& a_strMore = "") {
    return R"({"class":"NativeManager","func":"OnNativeResponse","cbid":")" + std::to_string(a_nCbid) + "\"" +
           a_strMore + "}";
}

// The value is inserted as raw JSON and has to bring its own quotes: Answer(1, R"("kr")") gives
// {"cbid":"1","value":"kr"}.
std::string Answer(int a_nCbid, const std::string& a_strValueJson) {
    return R"({"cbid":")" + std::to_string(a_nCbid) + R"(","value":)" + a_strValueJson + "}";
}

// Keeps every dialog it is asked for, with the answer to give later.
class FakePresenter : public NativeDialogPresenter {
public:
    struct Opened {
        std::string kind, request;
        std::function<void(std::string)> answer;
    };
    void OpenDatePicker(const std::string& a_request, std::function<void(std::string)> a_answer) override {
        // Nothing is answered here. The callback is kept, so a test can call it later, twice, or
        // after the side has gone.
        opened.push_back({"date", a_request, std::move(a_answer)});
    }
    void OpenTimePicker(const std::string& a_request, std::function<void(std::string)> a_answer) override {
        opened.push_back({"time", a_request, std::move(a_answer)});
    }
    void ShowToast(const std::string& a_message, int a_nMs) override {
        // Joins text and duration into one string, so that a toast of "Short" with 0 ms is
        // compared as "Short/0".
        toasts.push_back(a_message + "/" + std::to_string(a_nMs));
    }
    std::vector<Opened> opened;
    std::vector<std::string> toasts;
};

}  // namespace

TEST(AndroidSideTest, EachCallIsAnsweredAtTheStartOfTheNextFrameAsTheBridgeExpects) {
    struct Case {
        const char* func;
        std::optional<std::string> arg;
        std::vector<std::pair<NativeEntry, std::string>> expected;
    };
    // An empty list means that the call must bring no message. Without a presenter the two pickers
    // answer "rc" 0, and that value is itself a JSON text inside a JSON string, hence its escaped
    // quotes. ShowExtEndAd has no "cbid" and comes back through an entry of its own.
    const Case cases[] = {
        {"GetLocale", Routed(1), {{NativeEntry::Response, Answer(1, R"("kr")")}}},
        {"GetSDKInt", Routed(2), {{NativeEntry::Response, Answer(2, R"("0")")}}},
        {"GetStatusBarHeight", Routed(3), {{NativeEntry::Response, Answer(3, R"("0")")}}},
        {"IsBLEEnable", Routed(4), {{NativeEntry::Response, Answer(4, R"("0")")}}},
        {"GetBatterySaveMode", Routed(5), {{NativeEntry::Response, Answer(5, R"("-1")")}}},
        {"GetSystemAlertWindowSetting", Routed(6), {{NativeEntry::Response, Answer(6, R"("-1")")}}},
        {"RunRingtonePicker",
         Routed(7, R"(,"selectedUri":"","message":"Sound")"),
         {{NativeEntry::Response, Answer(7, R"("")")}}},
        {"GetNativeAppData",
         R"({"class":"NativeManager","func":"OnNativeResponse","key":"user_id","cbid":"8"})",
         {{NativeEntry::Response, Answer(8, R"("")")}}},
        {"OpenDatePicker",
         Routed(9, R"(,"dateDefault":"2024-01-05 08:30:10")"),
         {{NativeEntry::Response, Answer(9, R"("{\"rc\":\"0\"}")")}}},
        {"OpenTimePicker",
         Routed(10, R"(,"dateDefault":"2024-01-05 08:30:10")"),
         {{NativeEntry::Response, Answer(10, R"("{\"rc\":\"0\"}")")}}},
        {"ShowExtEndAd",
         R"({"api_key":"k","app_id":"a","package_name":"p","ime_id":"1","ime_bid":"0"})",
         {{NativeEntry::ExtEndAd, R"({"isError":"Y"})"}}},
        {"ShowExtAdBanner", R"({"api_key":"k","app_id":"a","package_name":"p","banner_timer":"30"})", {}},
        {"HideExtAdBanner", std::nullopt, {}},
        {"ShowExtFad", R"({"api_key":"k"})", {}},
        {"UpdateAppWidgets", "", {}},
        {"StartIntent", R"({"IntentName":"android.settings.X","IntentData":""})", {}},
        {"OpenNFCSetting", std::nullopt, {}},
        {"RequestBLEEnable", std::nullopt, {}},
        {"RequestBatterySaveMode", std::nullopt, {}},
        {"OpenSystemAlertWindowSetting", std::nullopt, {}},
        {"SubscribeTopic", "notice_kr", {}},
        {"UnsubscribeTopic", "notice_kr", {}},
        {"SetPushYn", R"({"on":"Y","token":"t"})", {}},
        {"SetNativeAppData", R"({"key":"is_test","value":"1"})", {}},
        {"NoSuchFunction", "x", {}},
        // Requests that cannot be answered: no text, not JSON, no "cbid".
        {"GetLocale", std::nullopt, {}},
        {"GetLocale", "not json", {}},
        {"GetSDKInt", R"({"class":"NativeManager","func":"OnNativeResponse"})", {}},
    };
    // One world serves the whole table, so the calls must not disturb each other, and the recorded
    // calls at the end cover the table from start to end.
    AndroidWorld w;
    w.side->SetLocale("kr");
    for (const Case& c : cases) {
        w.Call(c.func, c.arg);
        EXPECT_TRUE(w.received.empty()) << c.func << ": nothing arrives inside the call";
        // Taken just before the step, so the message must bear exactly the next frame's number. An
        // answer given inside the call or a frame late would differ.
        const int64_t frame = w.te.engine().frameCount();
        w.te.StepFrame();
        std::vector<NativeMessage> expected;
        for (const auto& [entry, text] : c.expected) expected.push_back({entry, text, frame + 1});
        EXPECT_EQ(w.Take(), expected) << c.func << " " << c.arg.value_or("(none)");
        // Take has emptied the list, so a repeated answer would show up here.
        w.te.StepFrame();
        EXPECT_TRUE(w.Take().empty()) << c.func << ": answered once";
    }
    // Unknown functions and requests without an answer are recorded too, with their argument as
    // given; a missing argument stays different from an empty one.
    ASSERT_EQ(w.side->calls().size(), std::size(cases));
    for (size_t i = 0; i < std::size(cases); ++i) {
        EXPECT_EQ(w.side->calls()[i], (AndroidSide::RecordedCall{cases[i].func, cases[i].arg})) << i;
    }
}

TEST(AndroidSideTest, RequestsThatCannotBeAnsweredAreLogged) {
    AndroidWorld w;
    LogCapture log;
    // Four ways to fail, each with a warning of its own: no text at all, text that is not JSON,
    // JSON without "cbid" and a function name that is not known.
    w.Call("GetLocale");
    w.Call("GetLocale", "not json");
    w.Call("GetSDKInt", R"({"class":"NativeManager"})");
    w.Call("NoSuchFunction", "x");
    EXPECT_EQ(log.Count(LogLevel::Warning, "GetLocale without its text"), 1);
    EXPECT_EQ(log.Count(LogLevel::Warning, "GetLocale ignored, its text is not JSON"), 1);
    EXPECT_EQ(log.Count(LogLevel::Warning, "GetSDKInt without \"cbid\""), 1);
    EXPECT_EQ(log.Count(LogLevel::Warning, "unknown native function \"NoSuchFunction\""), 1);
}

TEST(AndroidSideTest, StoredTextsNeverReachTheLog) {
    // The capture begins before the world, so what the side logs while it starts is searched as
    // well.
    LogCapture log;
    AndroidWorld w;
    // The closing brace is missing, so the text cannot be parsed. An error message that quoted its
    // input would give the value away here.
    w.Call("SetNativeAppData", R"({"key":"pass","value":"hunter2")");  // cut short
    w.Call("SetNativeAppData", R"({"value":"hunter2"})");
    // This one is stored, so the request further down has the value in its answer.
    w.Call("SetNativeAppData", R"({"key":"pass","value":"hunter2"})");
    // Without its receiving object the answer is dropped with a warning, and that warning must not
    // quote the answer it drops. The frame that follows lets the removal take effect before the
    // request is made.
    vesko::engine::Object::Destroy(w.te.engine().Find(vesko::phone::NATIVE_MESSAGE_OBJECT));
    w.te.StepFrame();
    w.Call("GetNativeAppData",
           R"({"class":"NativeManager","func":"OnNativeResponse","key":"pass","cbid":"1"})");
    w.te.StepFrame();
    EXPECT_EQ(log.Count(LogLevel::Warning, "no \"NativeManager\" object"), 1) << "the answer was dropped";
    EXPECT_EQ(log.Count("hunter2"), 0);
}

TEST(AndroidSideTest, TheLocaleComesFromTheHostAndCanBeSet) {
    vesko::test::ScopedEnv env;
    // LC_ALL and LC_MESSAGES take precedence over LANG, so they are cleared first; otherwise the
    // machine's own setting would decide. This happens before the world is built, as the side
    // takes its locale from the host. The country of "ko_KR" gives "kr".
    env.Set("LC_ALL", std::nullopt).Set("LC_MESSAGES", std::nullopt).Set("LANG", "ko_KR.UTF-8");
    AndroidWorld w;
    EXPECT_EQ(w.side->locale(), "kr");
    w.side->SetLocale("us");
    w.Call("GetLocale", Routed(1));
    w.te.StepFrame();
    ASSERT_EQ(w.received.size(), 1u);
    EXPECT_EQ(w.received[0].text, Answer(1, R"("us")"));
}

TEST(AndroidSideTest, NativeAppDataIsStoredInItsOwnFileAndSurvivesARestart) {
    AndroidWorld w;
    w.Call("SetNativeAppData", R"({"key":"user_id","value":"mom@example.com"})");
    w.Call("SetNativeAppData", R"({"key":"setup_volume","value":"0.5"})");
    // The same key a second time replaces the value: 0.75 is read back below and not 0.5.
    w.Call("SetNativeAppData", R"({"key":"setup_volume","value":"0.75"})");
    // Without a "value" there is nothing to read back: the request below gets an empty text, the
    // same as for a key that was never set.
    w.Call("SetNativeAppData", R"({"key":"no_value"})");
    // The restart puts a new side on the same data folder, so what is read afterwards comes from
    // the file and not from memory.
    w.Restart(60);
    EXPECT_TRUE(w.side->store().persistent());
    EXPECT_TRUE(std::filesystem::exists(w.te.dataFolder() / AndroidSide::kStoreFileName));
    EXPECT_FALSE(w.te.engine().settings()->HasKey("user_id")) << "not in the settings store";
    const char* keys[] = {"user_id", "setup_volume", "no_value"};
    const char* values[] = {R"("mom@example.com")", R"("0.75")", R"("")"};
    for (int i = 0; i < 3; ++i)
        w.Call("GetNativeAppData",
               std::string(R"({"class":"NativeManager","func":"OnNativeResponse","key":")") + keys[i] +
                   R"(","cbid":")" + std::to_string(i + 1) + "\"}");
    w.te.StepFrame();
    ASSERT_EQ(w.received.size(), 3u);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(w.received[i].text, Answer(i + 1, values[i])) << keys[i];
}

TEST(AndroidSideTest, AStoreThatCannotBeOpenedKeepsEverythingInMemoryAndSaysSo) {
    LogCapture log;
    // A folder where the file should be: SQLite cannot open it.
    vesko::test::TempDir folder;
    // The folder is declared before the world and so outlives it; the option keeps only its path.
    AndroidWorld w([&](vesko::phone::AndroidSideOptions& o) { o.storeFile = folder.Path(); });
    EXPECT_FALSE(w.side->store().persistent());
    EXPECT_EQ(log.Count(LogLevel::Error, "cannot use its store"), 1);
    // Both uses of the store are tried after the failure, app data and reminders. The side goes on
    // working, but its contents last only as long as it does.
    w.Call("SetNativeAppData", R"({"key":"is_test","value":"1"})");
    w.Call("SetAlarm", AndroidWorld::SetAlarmJson(17, w.LocalText(120), "Measure"));
    w.Call("GetNativeAppData",
           R"({"class":"NativeManager","func":"OnNativeResponse","key":"is_test","cbid":"1"})");
    w.te.StepFrame();
    ASSERT_EQ(w.received.size(), 1u);
    EXPECT_EQ(w.received[0].text, Answer(1, R"("1")"));
    EXPECT_EQ(w.side->reminders().count(), 1u);
}

TEST(AndroidSideTest, PickersGoToThePresenterAndItsAnswerArrivesOnceAtTheNextFrame) {
    struct Case {
        const char* func;
        const char* kind;
        std::string answer;
    };
    // The answers differ in their members, but the side passes them on as text without reading
    // them, so a cancelled dialog with "rc" 0 takes the same way as a chosen date.
    const Case cases[] = {
        {"OpenDatePicker", "date", R"({"rc":"1","year":"2024","month":"2","day":"29"})"},
        {"OpenTimePicker", "time", R"({"rc":"1","hour":"7","minute":"5"})"},
        {"OpenDatePicker", "date", R"({"rc":"0"})"},
    };
    for (const Case& c : cases) {
        AndroidWorld w;
        auto presenter = std::make_shared<FakePresenter>();
        // The presenter is found through the engine's slot when a dialog is opened, so it can be
        // set after the side has started.
        NativeSideSlot::Of(w.te.engine()).SetDialogPresenter(presenter);
        const std::string request = Routed(4, R"(,"dateDefault":"2024-01-05 08:30:10")");
        w.Call(c.func, request);
        // A person may take any time to choose. Three frames without a message show that the side
        // does not fill in an answer of its own while a presenter has the request.
        w.te.StepFrames(3);
        EXPECT_TRUE(w.received.empty()) << c.func << ": no answer while the dialog is open";
        ASSERT_EQ(presenter->opened.size(), 1u) << c.func;
        EXPECT_EQ(presenter->opened[0].kind, c.kind);
        // The presenter gets the request's text unchanged, so reading "dateDefault" is left to it.
        EXPECT_EQ(presenter->opened[0].request, request);
        LogCapture log;
        // The callback is good for one answer. The second call gives a warning and sends nothing,
        // so the two frames stepped below bring a single message.
        presenter->opened[0].answer(c.answer);
        presenter->opened[0].answer(c.answer);
        EXPECT_EQ(log.Count(LogLevel::Warning, "a second answer"), 1) << c.func;
        EXPECT_TRUE(w.received.empty());
        // The frame is read after the answer was given, so the expected number counts from the
        // answer and not from the request.
        const int64_t frame = w.te.engine().frameCount();
        w.te.StepFrames(2);
        const std::vector<NativeMessage> expected{
            {NativeEntry::Response,
             vesko::phone::NativeJsonWriter().Text("cbid", "4").Text("value", c.answer).str(), frame + 1}};
        EXPECT_EQ(w.Take(), expected) << c.func << " " << c.answer;
    }
}

TEST(AndroidSideTest, APresenterAnswerAfterTheSideIsGoneIsDropped) {
    AndroidWorld w;
    auto presenter = std::make_shared<FakePresenter>();
    NativeSideSlot::Of(w.te.engine()).SetDialogPresenter(presenter);
    w.Call("OpenTimePicker", Routed(1, R"(,"dateDefault":"2024-01-05 08:30:10")"));
    // The presenter still holds the callback although the side behind it has been stopped. Calling
    // it must neither reach the stopped side nor send a message, while the engine runs on.
    w.Stop();
    presenter->opened.at(0).answer(R"({"rc":"0"})");
    w.te.StepFrames(2);
    EXPECT_TRUE(w.received.empty());
}

TEST(AndroidSideTest, ToastsGoToThePresenterOrTheLog) {
    struct Case {
        const char* arg;
        const char* shown;
    };
    // A duration that is not a whole number of zero or more becomes 0: "-5" is negative and "3.5s"
    // is not read as 3. A missing message gives an empty text and the toast is still shown.
    const Case cases[] = {
        {R"({"message":"No stock data","duration":"3500"})", "No stock data/3500"},
        {R"({"message":"Short","duration":"-5"})", "Short/0"},
        {R"({"message":"Bad","duration":"3.5s"})", "Bad/0"},
        {R"({"duration":"100"})", "/100"},
    };
    AndroidWorld w;
    auto presenter = std::make_shared<FakePresenter>();
    NativeSideSlot::Of(w.te.engine()).SetDialogPresenter(presenter);
    // The toasts reach the presenter inside the calls, without a frame in between, and in the
    // order they were asked for.
    for (const Case& c : cases) w.Call("ShowToast", c.arg);
    std::vector<std::string> expected;
    for (const Case& c : cases) expected.push_back(c.shown);
    EXPECT_EQ(presenter->toasts, expected);

    // An empty presenter takes the old one out of the slot. The toast is then written to the log
    // with its duration, so its text is not lost.
    NativeSideSlot::Of(w.te.engine()).SetDialogPresenter(nullptr);
    LogCapture log;
    w.Call("ShowToast", R"({"message":"Nobody shows me","duration":"2000"})");
    EXPECT_EQ(log.Count(LogLevel::Info, "toast (2000 ms): Nobody shows me"), 1);
}

TEST(AndroidSideTest, FinishAppAsksTheEngineToQuit) {
    AndroidWorld w;
    EXPECT_FALSE(w.te.engine().quitRequested());
    // The call only asks: the flag is set inside it, and the world remains usable until the end of
    // the test.
    w.Call("FinishApp");
    EXPECT_TRUE(w.te.engine().quitRequested());
}

TEST(AndroidSideTest, KeyboardHeightsAreForwardedAsAFractionOfTheScreen) {
    AndroidWorld w;
    // A round height gives a fraction that is easy to check: 700 of 2000 is 0.35. Closing the
    // keyboard is sent as well, as height 0.
    w.te.engine().screen().height = 2000;
    auto& keyboard = w.te.engine().Extension<vesko::engine::UiSystem>().keyboard();
    keyboard.SetHeight(700);
    w.te.StepFrame();
    keyboard.SetHeight(0);
    w.te.StepFrame();
    ASSERT_EQ(w.received.size(), 2u);
    // This message comes through the event entry and has no "cbid", as nobody asked for it.
    EXPECT_EQ(w.received[0].entry, NativeEntry::Event);
    EXPECT_EQ(w.received[0].text, R"({"msg":"keyboard","height":0.35})");
    EXPECT_EQ(w.received[1].text, R"({"msg":"keyboard","height":0})");
    w.Stop();
    // The keyboard belongs to the engine and lives on after the side has stopped. A listener left
    // behind would still be called here and add a third message.
    keyboard.SetHeight(300);
    w.te.StepFrame();
    EXPECT_EQ(w.received.size(), 2u) << "a side that is gone hears nothing";
}

TEST(AndroidSideTest, OnlyTheMostRecentCallsAreKept) {
    AndroidWorld w;
    // The loop runs to the limit inclusive and so makes one call more than are kept. Call "0"
    // falls out, "1" becomes the oldest and the number of the limit itself is the newest.
    for (size_t i = 0; i <= AndroidSide::kMaxRecordedCalls; ++i) w.Call("SubscribeTopic", std::to_string(i));
    ASSERT_EQ(w.side->calls().size(), AndroidSide::kMaxRecordedCalls);
    EXPECT_EQ(w.side->calls().front().arg, "1");
    EXPECT_EQ(w.side->calls().back().arg, std::to_string(AndroidSide::kMaxRecordedCalls));
}

TEST(AndroidSideTest, WithoutANativeManagerObjectAnswersAreDroppedAndLoggedOnce) {
    AndroidWorld w;
    // The object is looked up by name and destroyed, and a frame is stepped before the log is
    // captured, so the counts below cover the two requests alone.
    vesko::engine::Object::Destroy(w.te.engine().Find(vesko::phone::NATIVE_MESSAGE_OBJECT));
    w.te.StepFrame();
    LogCapture log;
    w.Call("GetLocale", Routed(1));
    w.Call("GetSDKInt", Routed(2));
    w.te.StepFrame();
    EXPECT_TRUE(w.received.empty());
    // Two answers are dropped but the warning comes once, so a scene without the object does not
    // fill the log.
    EXPECT_EQ(log.Count(LogLevel::Warning, "no \"NativeManager\" object"), 1);
}
