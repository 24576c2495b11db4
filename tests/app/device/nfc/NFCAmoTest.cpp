/*
 * Feeds hand-built patch payloads to the decoder and compares the temperature, the toast and the
 * logged line with what each case expects. GetTemperature takes either a raw digital value or two
 * analog channels, while the last two tests call the calibration and thermistor steps directly.
 * The decoder keeps its working values in static members that tests share: NfcWorld resets them
 * when it is built, and the cubic test, which has no world, resets them itself. A result of -1
 * means refused. Several limits are tested as pairs, the last accepted count next to the first
 * refused one.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "app/device/nfc/NFCAmo.h"
#include "platform/engine/Log.h"
#include "tests/app/device/nfc/NfcWorld.h"
#include "tests/support/NdefBytes.h"

using namespace vesko;
using test::PatchFields;
using test::PatchPayload;

namespace {

// The base payload with the fields a case changes.
PatchFields Base(void (*a_change)(PatchFields&)) {
    PatchFields f;
    a_change(f);
    return f;
}

}  // namespace

// Some rows change a second field to isolate one check: "channel 3 over" also raises ref_ch3 to
// 4085, so the drift is 0 and only the upper limit can refuse it.
TEST(NFCAmoTest, DecodesThePatchFieldsOrShowsWhyNot) {
    struct Case {
        const char* name;
        PatchFields fields;
        float temp;  // -1: refused; NAN: read, whatever its value
        const char* toast;
        const char* debugLine;
    };
    // With no offset, count 1674 reads as 38.0 and each count above it takes off 0.02375: 1590
    // gives 38 + 84 * 0.02375 = 39.995. An offset of 20 moves the reference to 1654, so 1800 first
    // gives 34.5325, which the correction for low values lifts to 34.6225. Channel 3 measures
    // drift from 2240: a drift of 29 is taken off channel 2, so 1703 counts as 1674, while -30 is
    // refused.
    const Case cases[] = {
        {"digital a", Base([](PatchFields& f) { f.sensor = 'a', f.temp_raw = 30520; }), 36.498f, "none",
         nullptr},
        {"digital A at 0", Base([](PatchFields& f) { f.sensor = 'A', f.temp_raw = 0; }), -1, "toast 02",
         nullptr},
        {"reference count", Base([](PatchFields&) {}), 38.0f, "none", nullptr},
        {"1590", Base([](PatchFields& f) { f.adc_ch2 = 1590; }), 39.995f, "none", nullptr},
        {"1800, no cubic", Base([](PatchFields& f) { f.adc_ch2 = 1800; }), 35.0075f, "none", nullptr},
        {"1800, offset 20", Base([](PatchFields& f) { f.adc_ch2 = 1800, f.offset_ch2 = 20; }), 34.6225f,
         "none", nullptr},
        {"calibrated 2600", Base([](PatchFields& f) { f.adc_ch2 = 2600, f.cal_ch2 = 3000; }), 38.095f, "none",
         nullptr},
        {"channel 2 over", Base([](PatchFields& f) { f.adc_ch2 = 4085; }), -1, "toast 01", "센서 불량 오류"},
        {"channel 3 over", Base([](PatchFields& f) { f.adc_ch3 = 4085, f.ref_ch3 = 4085; }), -1, "toast 01",
         "센서 불량 오류"},
        {"channel 2 at 4084", Base([](PatchFields& f) { f.adc_ch2 = 4084; }), NAN, "none", nullptr},
        {"channel 3 off by 60", Base([](PatchFields& f) { f.adc_ch3 = 2300; }), -1, "toast 02",
         "NFC 통신장애 (센서 측정 오류)"},
        {"channel 3 off by 29", Base([](PatchFields& f) { f.adc_ch3 = 2269, f.adc_ch2 = 1703; }), 38.0f,
         "none", nullptr},
        {"channel 3 off by -29", Base([](PatchFields& f) { f.adc_ch3 = 2211, f.adc_ch2 = 1645; }), 38.0f,
         "none", nullptr},
        {"channel 3 off by -30", Base([](PatchFields& f) { f.adc_ch3 = 2210; }), -1, "toast 02",
         "NFC 통신장애 (센서 측정 오류)"},
        {"volt_ref 2558", Base([](PatchFields& f) { f.volt_ref = 2558; }), -1, "toast 03",
         "NFC 통신장애 (전압 불안정)"},
        {"volt_ref 2559", Base([](PatchFields& f) { f.volt_ref = 2559, f.volt_sense = 1000; }), 38.0f, "none",
         nullptr},
        {"volt_ref 3128", Base([](PatchFields& f) { f.volt_ref = 3128; }), 38.0f, "none", nullptr},
        {"volt_ref 3129", Base([](PatchFields& f) { f.volt_ref = 3129; }), -1, "toast 03",
         "NFC 통신장애 (전압 불안정)"},
        {"volt_sense 4200", Base([](PatchFields& f) { f.volt_sense = 4200; }), -1, "toast 03",
         "NFC 통신장애 (전압 불안정 #2)"},
        {"volt_sense 4143", Base([](PatchFields& f) { f.volt_sense = 4143; }), -1, "toast 03",
         "NFC 통신장애 (전압 불안정 #2)"},
        {"volt_sense 4142", Base([](PatchFields& f) { f.volt_sense = 4142; }), 38.0f, "none", nullptr},
    };
    for (const Case& c : cases) {
        // A new world for each row, so that no toast or working value of the row before shows up
        // in this one.
        test::NfcWorld w;
        engine::LogCapture log;
        const float t = NFCAmo::GetTemperature(PatchPayload(c.fields));
        // NAN < 0 is false, so rows marked NAN pass on to the isnan branch.
        if (c.temp < 0) {
            EXPECT_EQ(t, -1.0f) << c.name;
        } else if (std::isnan(c.temp)) {
            EXPECT_NE(t, -1.0f) << c.name << ": the highest count is still read";
        } else {
            // One count is worth 0.02375 degrees, so this tolerance allows for float rounding and
            // still catches a count that is off by one.
            EXPECT_NEAR(t, c.temp, 0.0006) << c.name;
        }
        EXPECT_EQ(w.Toast(), c.toast) << c.name;
        if (c.debugLine) {
            EXPECT_EQ(log.Count(engine::LogLevel::Info, c.debugLine), 1) << c.name;
        }
    }
}

TEST(NFCAmoTest, AShortPayloadIsRefusedUnreadAndLongerOnesIgnoreTheTail) {
    test::NfcWorld w;
    std::vector<uint8_t> payload = PatchPayload({});
    for (size_t n = 0; n < NFCAmo::kPayloadSize; ++n) {
        // A copy of exactly n bytes, so that the sanitizers see any read past it.
        const std::vector<uint8_t> cut(payload.begin(), payload.begin() + static_cast<std::ptrdiff_t>(n));
        EXPECT_EQ(NFCAmo::GetTemperature(cut), -1.0f) << n;
    }
    EXPECT_EQ(w.Toast(), "none") << "no toast of its own";
    payload.insert(payload.end(), {0xFF, 0xFF, 0xFF});
    EXPECT_NEAR(NFCAmo::GetTemperature(payload), 38.0f, 1e-4);
}

TEST(NFCAmoTest, EachDecodeSetsTheWorkingValues) {
    test::NfcWorld w;
    PatchFields f;
    f.offset_ch2 = 20;
    f.ref_ch3 = 2250;
    // Moved together with ref_ch3, so that the drift stays 0.
    f.adc_ch3 = 2250;
    NFCAmo::GetTemperature(PatchPayload(f));
    EXPECT_EQ(NFCAmo::calcVal_ch2Ref, 1654.0f);
    EXPECT_EQ(NFCAmo::calcVal_ch3Ref, 2250.0f);
    // The value b shifts the line so that the reference count reads as 38.0. For 1654 the line
    // gives -39.2825 + 77.0798 = 37.7973, so b is 0.2027; for 1674 it is 0.6777.
    EXPECT_NEAR(NFCAmo::calcVal_b, 38.0 - (-0.02375 * 1654 + 77.0798), 1e-4);
    NFCAmo::GetTemperature(PatchPayload({}));
    EXPECT_EQ(NFCAmo::calcVal_ch2Ref, 1674.0f) << "overwritten by the next decode";
    EXPECT_NEAR(NFCAmo::calcVal_b, 38.0 - (-0.02375 * 1674 + 77.0798), 1e-4);
}

TEST(NFCAmoTest, CalibrationCorrectsByTheCountRangeAndCapsAt4095) {
    struct Case {
        int adc;
        int cal;
        int expected;
    };
    // The expected values follow adc - (cal - 2047) * k, with k = 1 up to 2499. For 2600 and 3000,
    // k is 0.975, so 953 * 0.975 = 929.175 is taken off and 1670.825 is truncated to 1670.
    const Case cases[] = {
        {1000, 2047, 1000},                   // no correction
        {2499, 2147, 2399},                   // up to 2499: the plain difference
        {2500, 2147, 2397},                   // k = 1.025, 2397.5 truncated
        {3599, 2147, 3551},                   // k = 0.4755
        {3600, 2147, 3555},                   // above 3599 the constant is 25.0: k = 0.45
        {2600, 3000, 1670}, {4084, 0, 4095},  // 4509.78, capped
        {100, 3000, -853},                    // no lower bound
        {2500, 5000, -526},                   // -526.825 truncated toward zero
    };
    for (const Case& c : cases)
        EXPECT_EQ(NFCAmo::Calibration_R(c.adc, c.cal), c.expected) << c.adc << " " << c.cal;
    EXPECT_EQ(NFCAmo::Calibration_R(INT32_MAX, 2047), 4095);
    EXPECT_EQ(NFCAmo::Calibration_R(INT32_MIN, 65535), INT32_MIN) << "no overflow on arguments out of range";
}

TEST(NFCAmoTest, TheCubicCorrectionAppliesAt35AndBelow) {
    // K and b are static, so the reset here removes what earlier tests left, and the one at the
    // end removes the b set in the loop.
    NFCAmo::ResetWorkingValues();
    struct Case {
        float before;
        float after;
    };
    const Case cases[] = {{30.0f, 30.53f}, {34.99f, 35.05f}, {35.01f, 35.01f}, {38.0f, 38.0f}};
    for (const Case& c : cases) {
        // adc 0 leaves K + b.
        NFCAmo::calcVal_b = c.before - NFCAmo::calcVal_K;
        EXPECT_NEAR(NFCAmo::CalcThermistor(0), c.after, 0.01) << c.before;
    }
    NFCAmo::ResetWorkingValues();
}
