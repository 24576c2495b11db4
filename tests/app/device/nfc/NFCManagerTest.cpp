/*
 * Runs the NFC manager against an injected tag message and checks what reaches the screens, the
 * popup, the guide and the toasts. A message goes from the reader to the manager, which decodes
 * the matching records, rounds the result and delivers it through the NFCReceivers registrations.
 * The receivers write a line for each delivery into one shared log, so a single comparison checks
 * content and order. ManagerWorld owns that log and must exist before anything is noted, and only
 * one such world may be alive at a time.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "app/device/nfc/NFCManager.h"
#include "app/device/nfc/NFCReading.h"
#include "app/device/nfc/NFCReceivers.h"
#include "platform/engine/Log.h"
#include "tests/app/device/nfc/NfcWorld.h"
#include "tests/support/NdefBytes.h"

using namespace vesko;
using test::NdefMessageBytes;
using test::NdefRecordBytes;
using test::PatchFields;
using test::PatchRecord;
using Log = std::vector<std::string>;

namespace {

// One decimal is enough, because delivered readings are already rounded to tenths, and it keeps
// float noise out of the compared lines.
std::string Tenths(float a_f) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.1f", static_cast<double>(a_f));
    return buf;
}

Log* g_log = nullptr;

void Note(const std::string& a_line) {
    // Lines are dropped while no world is alive, for instance when components are torn down after
    // the log is gone.
    if (g_log) g_log->push_back(a_line);
}

}  // namespace

// Stands in for the NFC reading popup: registered while it exists, it notes its opening and each reading.
class PopupFeverNFCStandIn : public engine::Component {
public:
    PopupFeverNFCStandIn() = default;
    // The registration is deliberately not copied: a handle stands for one registration, so a copy
    // starts with an empty one and obtains its own in Awake.
    PopupFeverNFCStandIn(const PopupFeverNFCStandIn& a_other) : engine::Component(a_other) {}
    void Awake() override {
        // Only readings that arrive after the opening come through here; the one that opens the
        // popup is passed in its Params instead.
        m_registration = NFCReceivers::RegisterPopupFeverNFC([](float a_f) { Note("popup " + Tenths(a_f)); });
        Note("popup opened");
    }
    // Ends the registration with the component, so that a later reading cannot reach a popup that
    // is gone.
    void OnDestroy() override { m_registration.Reset(); }

private:
    NFCReceivers::Registration m_registration;
};
VESKO_COMPONENT(PopupFeverNFCStandIn);

namespace {

// The name matches the one the manager pushes, and HPopup is what Popup() later gets back from the
// navigation.
const char* kPopupStandIn =
    R"({"name": "PopupFeverNFC", "components": [{"type": "HPopup"}, {"type": "PopupFeverNFCStandIn"}]})";

// The start scene's NFC manager on a navigation whose "PopupFeverNFC" is the stand-in (unless a test leaves
// it out), with the temperature screens and the guide registered as the test asks; every delivery is noted in
// order.
struct ManagerWorld : test::NfcWorld {
    // Passing false leaves the popup template out, so the push fails. The log pointer is set
    // before the manager is created, and the frame step lets the manager start before a test
    // injects anything.
    explicit ManagerWorld(bool a_bWithPopup = true)
        : NfcWorld(a_bWithPopup ? std::map<std::string, std::string>{{"Popup/PopupFeverNFC", kPopupStandIn}}
                                : std::map<std::string, std::string>{}) {
        g_log = &log;
        manager = engine::Object::Create("NFCManager")->AddComponent<NFCManager>();
        StepFrame();
    }
    // Runs before the members are destroyed, so nothing can write into a log that no longer
    // exists.
    ~ManagerWorld() { g_log = nullptr; }

    // The handles are kept in members because a registration ends with its handle; a discarded one
    // would end at once.
    void OpenScreens() {
        input = NFCReceivers::RegisterInputTemp(
            [](float a_f, const std::string& a_src) { Note("input " + Tenths(a_f) + " " + a_src); });
        vaccine = NFCReceivers::RegisterVaccineInputFever(
            [](float a_f, const std::string& a_src) { Note("vaccine " + Tenths(a_f) + " " + a_src); });
        guide = NFCReceivers::RegisterGuideNFC([] { Note("guide closed"); });
    }
    // The message read as a tag held to the phone.
    void Hold(const std::vector<NdefRecordBytes>& a_records) {
        reader().InjectMessage(NdefMessageBytes(a_records));
        StepFrame();
    }
    // Empties the log as it returns it, so each comparison covers only what happened since the
    // last one.
    Log Take() { return std::exchange(log, {}); }
    HPopup* Popup() { return nav->GetPopupCount() > 0 ? nav->GetCurPopup() : nullptr; }

    NFCManager* manager = nullptr;
    Log log;
    NFCReceivers::Registration input, vaccine, guide;
};

// Sets only channel 2, with the other fields at their defaults: 1590 decodes to 39.995 and is
// delivered as 40.0, and 1800 decodes to 35.0075 and is delivered as 35.1.
PatchFields Adc(int a_nAdc) {
    PatchFields f;
    f.adc_ch2 = a_nAdc;
    return f;
}

}  // namespace

TEST(NFCManagerTest, AReadingGoesToTheScreensThenThePopupThenClosesTheGuidePrompt) {
    ManagerWorld w;
    w.OpenScreens();
    w.Hold({PatchRecord()});
    // The default patch decodes to 38.0 and is delivered as 38.1. There is no "popup 38.1" line,
    // because the popup gets its first value through Params.
    EXPECT_EQ(w.Take(), (Log{"input 38.1 NFC", "vaccine 38.1 NFC", "popup opened", "guide closed"}));
    HPopup* popup = w.Popup();
    ASSERT_NE(popup, nullptr);
    EXPECT_EQ(popup->object().name(), "PopupFeverNFC") << "pushed by name";
    EXPECT_EQ(popup->Params.GetFloat("Temp"), 38.1f) << "in degrees Celsius, rounded up to the next tenth";
    EXPECT_TRUE(popup->Params.GetCallback<bool>("Callback"));
    EXPECT_TRUE(w.manager->m_bPopupShowing);
    EXPECT_EQ(w.Toast(), "none");
}

TEST(NFCManagerTest, EveryPatchRecordOfAMessageIsDeliveredInOrderAndUpdatesTheOpenPopup) {
    ManagerWorld w;
    w.input = NFCReceivers::RegisterInputTemp(
        [](float a_f, const std::string& a_src) { Note("input " + Tenths(a_f) + " " + a_src); });
    // Type name format 1 is an NDEF well-known type and 2 is a MIME type. In the text record, the
    // leading 2 is the length of the language code "en", and "hi" is the text. The popup must
    // already be registered when the fourth record is handled, although both belong to one
    // message.
    w.Hold({PatchRecord(), NdefRecordBytes(1, "T", {2, 'e', 'n', 'h', 'i'}),
            NdefRecordBytes(2, "App/Amo.Dntp.Data", test::PatchPayload({})), PatchRecord(Adc(1590))});
    EXPECT_EQ(w.Take(), (Log{"input 38.1 NFC", "popup opened", "input 40.0 NFC", "popup 40.0"}))
        << "the text record and the MIME type in other letter cases are passed over";
    w.Hold({PatchRecord(Adc(1800))});
    EXPECT_EQ(w.Take(), (Log{"input 35.1 NFC", "popup 35.1"}));
    EXPECT_EQ(w.nav->GetPopupCount(), 1) << "no second popup";
}

TEST(NFCManagerTest, ThePopupsAnswerEndsItsShowingWhateverItSays) {
    for (bool answer : {true, false}) {
        ManagerWorld w;
        w.Hold({PatchRecord()});
        HPopup* popup = w.Popup();
        ASSERT_NE(popup, nullptr);
        // Fetched before the pop, since the popup must not be used once it has been taken off the
        // stack.
        auto callback = popup->Params.GetCallback<bool>("Callback");
        w.nav->PopPopup(popup);
        w.StepFrame();
        callback(answer);
        EXPECT_FALSE(w.manager->m_bPopupShowing) << answer;
        w.Take();
        // With the flag cleared, this reading opens a popup instead of updating one. No "input"
        // line appears because this test registers no screens.
        w.Hold({PatchRecord(Adc(1590))});
        EXPECT_EQ(w.Take(), (Log{"popup opened"})) << "the next reading opens a new popup";
        EXPECT_EQ(w.Popup()->Params.GetFloat("Temp"), 40.0f);

        // An answer after the manager is gone changes nothing.
        auto late = w.Popup()->Params.GetCallback<bool>("Callback");
        engine::Object::Destroy(&w.manager->object());
        w.StepFrame();
        late(answer);
        EXPECT_EQ(NFCManager::current(), nullptr);
    }
}

TEST(NFCManagerTest, ARefusedReadingDeliversNothingAndShowsItsToasts) {
    PatchFields digitalZero;
    digitalZero.sensor = 'A';
    struct Case {
        const char* name;
        NdefRecordBytes record;
        const char* firstToast;
        const char* secondToast;
    };
    const std::vector<uint8_t> base = test::PatchPayload({});
    // A short payload gets no toast from the decoder, so the manager's general toast 03 comes
    // first and nothing follows. The other refused readings show the decoder's toast and then
    // toast 03. Records whose type differs in case, length or format are ignored without a toast;
    // format 4 is an external type, so an equal name is not enough.
    const Case cases[] = {
        {"27 bytes", NdefRecordBytes(2, NFCManager::PATCH_MIME_TYPE, {base.begin(), base.end() - 1}),
         "toast 03", "none"},
        {"digital 0", PatchRecord(digitalZero), "toast 02", "toast 03"},
        {"sensor fault", PatchRecord(Adc(4085)), "toast 01", "toast 03"},
        {"upper case type", NdefRecordBytes(2, "APP/AMO.DNTP.DATA", base), "none", "none"},
        {"longer type", NdefRecordBytes(2, "app/amo.dntp.data2", base), "none", "none"},
        {"external type", NdefRecordBytes(4, NFCManager::PATCH_MIME_TYPE, base), "none", "none"},
    };
    for (const Case& c : cases) {
        ManagerWorld w;
        w.OpenScreens();
        w.Hold({c.record});
        EXPECT_EQ(w.Toast(), c.firstToast) << c.name;
        EXPECT_EQ(w.Take(), Log{}) << c.name << ": no screen hears of it, the guide stays";
        EXPECT_EQ(w.nav->GetPopupCount(), 0) << c.name;
        // Steps just past the whole life of the first toast, so that either the queued one is on
        // screen or none is.
        w.fe->StepSeconds(UIToast::kFadeInTime + NFCManager::kToastSeconds + UIToast::kFadeOutTime + 0.1);
        EXPECT_EQ(w.Toast(), c.secondToast) << c.name << ": the general one follows the decoder's own";
    }
}

TEST(NFCManagerTest, ReadingIsOnWhileTheComponentIsEnabledAndEndsWithIt) {
    ManagerWorld w;
    phone::NfcReader& reader = w.reader();
    EXPECT_EQ(NFCManager::current(), w.manager);
    EXPECT_TRUE(reader.IsNDEFReadEnabled());
    EXPECT_FALSE(reader.resetOnTimeout());
    w.manager->SetEnabled(false);
    EXPECT_FALSE(reader.IsNDEFReadEnabled());
    // Starting by hand works even while the component is disabled, and unlike the start on
    // enabling it turns on the reset on timeout.
    w.manager->StartNFCRead();
    EXPECT_TRUE(reader.IsNDEFReadEnabled());
    EXPECT_TRUE(reader.resetOnTimeout());
    w.manager->SetEnabled(true);

    w.input =
        NFCReceivers::RegisterInputTemp([](float a_f, const std::string&) { Note("input " + Tenths(a_f)); });
    engine::Object::Destroy(&w.manager->object());
    w.StepFrame();
    EXPECT_EQ(NFCManager::current(), nullptr);
    EXPECT_FALSE(reader.IsNDEFReadEnabled());
    // Switched on again by hand, so that the silence below proves the manager stopped listening
    // and not merely that the reader was off.
    reader.EnableNDEFRead();
    w.Hold({PatchRecord()});
    EXPECT_EQ(w.Take(), Log{}) << "the destroyed manager no longer listens";
}

TEST(NFCManagerTest, DebugLinesOnlyInDebugMode) {
    for (bool debug : {false, true}) {
        // Set before the world is built, because the manager writes its capability lines when it
        // starts. NfcWorld sets it back to false at its end.
        NFCManager::DEBUG_MODE = debug;
        engine::LogCapture log;
        ManagerWorld w;
        // Drops the lines of the first manager, so that the counts below belong to the second one
        // alone.
        log.Clear();
        // A second manager starts on a reader that answers otherwise.
        w.reader().SetCapabilities({false, true, true, false, true});
        engine::Object::Create("Second")->AddComponent<NFCManager>();
        w.StepFrame();
        const char* lines[] = {"NFC Tag Info Read Supported: False", "NDEF Read Supported: True",
                               "NDEF Write Supported: True", "NFC Enabled: False", "NDEF Push Enabled: True"};
        for (const char* line : lines) EXPECT_EQ(log.Count(line), debug ? 1 : 0) << line;

        struct TagCase {
            int maxSize;
            const char* size;
        };
        // A size of zero or less is shown as "Unknown". The call goes straight to one manager,
        // hence one line, whereas the injected message further down reaches both.
        for (const TagCase& t : {TagCase{0, "Unknown"}, TagCase{-4, "Unknown"}, TagCase{144, "144 bytes"}}) {
            log.Clear();
            w.manager->OnNFCTagDetected({"04AB", {"NfcA", "Ndef"}, "maker", true, t.maxSize});
            const std::string line =
                std::string("Tag ID: 04AB, Technologies: NfcA, Ndef, Manufacturer: maker, ") +
                "Writable: True, Max Write Size: " + t.size;
            EXPECT_EQ(log.Count(line), debug ? 1 : 0) << line;
        }
        w.manager->OnNDEFReadFinished({false, "lost", {"04CD", {}, "", false, 0}, {}});
        EXPECT_EQ(log.Count("NDEF Read Failed: 04CD, lost"), debug ? 1 : 0);
        w.Hold({PatchRecord()});
        EXPECT_EQ(log.Count("amo nfc thermometer detected!"), debug ? 2 : 0) << "each manager decodes it";
        EXPECT_EQ(log.Count("NDEF Read Finished: 04"), debug ? 2 : 0);
    }
}

TEST(NFCManagerTest, APopupThatCannotBeMadeIsNotTakenAsShowing) {
    ManagerWorld w(false);
    w.input =
        NFCReceivers::RegisterInputTemp([](float a_f, const std::string&) { Note("input " + Tenths(a_f)); });
    w.Hold({PatchRecord()});
    // The flag must stay false, or later readings would be treated as updates to a popup that does
    // not exist.
    EXPECT_FALSE(w.manager->m_bPopupShowing);
    EXPECT_EQ(w.Take(), Log{"input 38.1"}) << "the screens still get the reading";
}

TEST(NFCManagerTest, ReadingsAreRoundedUpToTheNextTenth) {
    struct Case {
        float result;
        float delivered;
    };
    // The results fit adding 0.05 and then rounding to the nearest tenth: 38.0 becomes 38.05 and
    // then 38.1, while 37.9999 becomes 38.0499 and then 38.0. A value that is already a whole
    // tenth therefore still moves up by one.
    const Case cases[] = {
        {38.0f, 38.1f},
        {39.995f, 40.0f},
        {36.498f, 36.5f},
        {35.0075f, 35.1f},
        {34.6225f, 34.7f},
        {38.095f, 38.1f},
        {0.0f, 0.1f},
        {1585.3f, 1585.4f},
        // Written with 7 digits first: 38.049996 becomes 38.05000, which then rounds up.
        {37.999996f, 38.1f},
        {37.9999f, 38.0f},
        {9.99f, 10.0f},
        {99.96f, 100.0f},
    };
    for (const Case& c : cases) EXPECT_EQ(RoundNfcReading(c.result), c.delivered) << c.result;
}
