#include "app/device/nfc/NFCReading.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace vesko {

namespace {

// A positive decimal as its significant digits and the number of them before the point: 0.D x 10^point.
struct Decimal {
    std::string digits;
    int point = 0;

    // Keeps a_nKeep digits, rounding half up on the first digit dropped.
    void Round(int a_nKeep) {
        if (a_nKeep < 0) a_nKeep = -1;
        if (static_cast<int>(digits.size()) <= a_nKeep) return;
        const bool up = a_nKeep >= 0 && digits[static_cast<size_t>(a_nKeep)] >= '5';
        if (a_nKeep <= 0) {
            digits = up ? "1" : "";
            if (up) ++point;
            return;
        }
        digits.resize(static_cast<size_t>(a_nKeep));
        if (!up) return;
        int i = a_nKeep - 1;
        while (i >= 0 && digits[static_cast<size_t>(i)] == '9') digits[static_cast<size_t>(i--)] = '0';
        if (i >= 0) {
            ++digits[static_cast<size_t>(i)];
        } else {
            digits = "1";
            ++point;
        }
    }

    // The text with one decimal.
    std::string F1() const {
        if (digits.empty()) return "0.0";
        auto digitAt = [&](int a_n) {
            return a_n >= 0 && a_n < static_cast<int>(digits.size()) ? digits[a_n] : '0';
        };
        std::string text;
        if (point <= 0) text = "0";
        for (int n = 0; n < point; ++n) text += digitAt(n);
        text += '.';
        text += digitAt(point);
        return text;
    }
};

// The exact decimal value of a positive finite float. No float has more than 112 significant digits, and none
// of 0.001 or more has more than 41, which is far quicker to write.
Decimal Exact(float a_f) {
    char buf[192];
    std::snprintf(buf, sizeof buf, a_f >= 0.001f ? "%.40e" : "%.150e", static_cast<double>(a_f));
    Decimal d;
    const char* p = buf;
    for (; *p && *p != 'e'; ++p)
        if (*p >= '0' && *p <= '9') d.digits += *p;
    d.point = (*p == 'e' ? std::atoi(p + 1) : 0) + 1;
    while (!d.digits.empty() && d.digits.back() == '0') d.digits.pop_back();
    return d;
}

}  // namespace

float RoundNfcReading(float a_fResult) {
    const float s = a_fResult + 0.05f;
    if (!std::isfinite(s)) return s;
    const bool negative = s < 0;
    Decimal d = Exact(std::fabs(s));
    d.Round(7);
    d.Round(d.point + 1);
    const std::string text = d.F1();
    float value = 0;
    std::from_chars(text.data(), text.data() + text.size(), value);
    return negative ? -value : value;
}

}  // namespace vesko
