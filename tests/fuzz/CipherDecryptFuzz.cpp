// libFuzzer target: the field cipher's decrypt must never crash and answer "" or UTF-8 text, and encrypting
// then decrypting must give back any UTF-8 text. The first byte gives the length of the key (up to 32 bytes)
// that follows it; the rest is the text.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "framework/core/data/HString.h"
#include "framework/core/data/Utf8.h"
#include "tests/fuzz/FuzzCheck.h"

using namespace vesko;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* a_data, std::size_t a_size) {
    fuzz::QuietLog();
    if (a_size == 0) return 0;
    const std::string_view input(reinterpret_cast<const char*>(a_data) + 1, a_size - 1);
    const size_t keyLength = std::min<size_t>(a_data[0] % 33, input.size());
    const std::string_view key = input.substr(0, keyLength), text = input.substr(keyLength);

    const std::string plain = HString::DecryptAES256(text, key);
    if (!plain.empty()) {
        if (!utf8::IsValid(plain)) fuzz::Fail("decrypt gave text that is not UTF-8");
        if (HString::DecryptAES256(HString::EncryptAES256(plain, key), key) != plain)
            fuzz::Fail("a decrypted text does not round-trip");
    }

    const std::string cipher = HString::EncryptAES256(text, key);
    if (cipher.empty() || cipher.size() % 4 != 0) fuzz::Fail("encrypt gave no Base64 text");
    if (HString::EncryptAES256(text, key) != cipher) fuzz::Fail("the field cipher is not deterministic");
    const std::string back = HString::DecryptAES256(cipher, key);
    if (utf8::IsValid(text) ? back != text : !back.empty()) fuzz::Fail("encrypt then decrypt lost the text");
    return 0;
}
