#pragma once

namespace vesko {

// A decoded patch reading as it is delivered: plus 0.05, written with 7 significant digits, then with one
// decimal, halves away from zero at both steps, and read back. A reading is thus rounded up to the next
// tenth, and one exactly on a tenth goes up by 0.1.
float RoundNfcReading(float a_fResult);

}  // namespace vesko
