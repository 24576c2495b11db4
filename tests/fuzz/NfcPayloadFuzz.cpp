// libFuzzer target: the thermometer patch decoder must never read past its payload or crash; it answers a
// finite temperature or -1 with a toast named, and a delivered reading is the temperature rounded up to the
// next tenth.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <span>

#include "app/device/nfc/NFCAmo.h"
#include "app/device/nfc/NFCReading.h"
#include "tests/fuzz/FuzzCheck.h"

using namespace vesko;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* a_data, std::size_t a_size) {
    const NFCAmo::Decoded decoded = NFCAmo::Decode(std::span<const std::uint8_t>(a_data, a_size));
    if (a_size < NFCAmo::kPayloadSize && (decoded.temp != -1.0f || decoded.toastKey))
        fuzz::Fail("a short payload was read");
    if (!std::isfinite(decoded.temp)) fuzz::Fail("a temperature that is not a finite number");
    if (decoded.toastKey && decoded.temp != -1.0f) fuzz::Fail("an error toast with a temperature");
    if (decoded.toastKey && std::strncmp(decoded.toastKey, "error_nfc_0", 11) != 0)
        fuzz::Fail("an unknown toast");
    if (decoded.temp >= 0) {
        const float delivered = RoundNfcReading(decoded.temp);
        const double tenth = 0.1 + std::fabs(decoded.temp) * 1e-6;
        if (!(delivered > decoded.temp - tenth * 0.01) || !(delivered <= decoded.temp + tenth))
            fuzz::Fail("the delivered reading is not the next tenth up");
    }
    return 0;
}
