#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

namespace vesko {

// Turns the thermometer patch's binary payload into degrees Celsius, or shows why it cannot with a toast.
// Multi-byte fields are unsigned big-endian. The settings are constants; the three working values are
// overwritten by each decode. Main thread only.
class NFCAmo {
public:
    static constexpr size_t kPayloadSize = 28;

    static constexpr bool Flag_Ch2Cal = true;
    static constexpr bool Flag_Ch2Offset = true;
    static constexpr bool Flag_Ch3Cal = true;
    static constexpr bool Flag_Ch3Offset = true;
    static constexpr float calcVal_a = -0.02375f;
    static constexpr float calcVal_K = 77.0798f;
    static constexpr float calcVal_ch2_C = 38.0f;
    static constexpr float DEFINE_ch2Ref = 1674.0f;
    static inline float calcVal_ch2Ref = 1674.0f;
    static inline float calcVal_ch3Ref = 2240.0f;
    static inline float calcVal_b = 0.0f;
    static constexpr float calcDefineVal_A = -0.000214f;
    static constexpr float calcDefineVal_B = 0.015412f;
    static constexpr float calcDefineVal_C = -0.228468f;
    static constexpr float calcDefineVal_D = -1.766901f;

    // What a decode found: the temperature, or -1 with the error toast's text key and the debug line (none
    // for a short payload; no debug line for the digital sensor's error).
    struct Decoded {
        float temp = -1.0f;
        const char* toastKey = nullptr;
        const char* debugLine = nullptr;
    };

    // Degrees Celsius, or -1 after an error toast; a payload shorter than kPayloadSize answers -1 unread and
    // without a toast of its own.
    static float GetTemperature(std::span<const uint8_t> a_payload);
    // GetTemperature without the toast and the debug line.
    static Decoded Decode(std::span<const uint8_t> a_payload);
    // The corrected channel reading, at most 4095 (no lower bound).
    static int Calibration_R(int adc, int R_Cal_val);
    // The thermistor temperature of the corrected channel-2 reading.
    static float CalcThermistor(int adc);

    // The working values back at their start values.
    static void ResetWorkingValues();
};

}  // namespace vesko
