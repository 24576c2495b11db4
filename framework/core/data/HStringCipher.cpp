// The field cipher of HString. Its format is what the servers decrypt, so it must not change.
#include <openssl/evp.h>

#include <array>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "framework/core/data/HString.h"
#include "framework/core/data/Utf8.h"
#include "platform/engine/Log.h"

namespace vesko {

namespace {

using Key = std::array<unsigned char, 32>;
using CipherContext = std::unique_ptr<EVP_CIPHER_CTX, decltype(&EVP_CIPHER_CTX_free)>;

// CBC takes an initialisation vector of one AES block, 16 bytes. Both directions must use the same
// one, or the first block would decrypt to different text.
constexpr unsigned char kZeroIv[16] = {};

// Hashing turns a key text of any length into exactly the 32 bytes AES-256 needs. a_key is to be
// used only when this answers true.
bool DeriveKey(std::string_view a_strKey, Key& a_key) {
    unsigned int length = 0;
    return EVP_Digest(a_strKey.data(), a_strKey.size(), a_key.data(), &length, EVP_sha256(), nullptr) == 1 &&
           length == a_key.size();
}

std::string Base64Encode(const unsigned char* a_data, size_t a_size) {
    // Four characters for every three bytes begun: 16 bytes give 4 * 6 = 24. EVP_EncodeBlock also
    // writes a closing NUL, which lands on the string's own terminator.
    std::string out(4 * ((a_size + 2) / 3), '\0');
    const int written =
        EVP_EncodeBlock(reinterpret_cast<unsigned char*>(out.data()), a_data, static_cast<int>(a_size));
    out.resize(written < 0 ? 0 : static_cast<size_t>(written));
    return out;
}

// Standard Base64 with "=" padding, nothing else: no white space, no missing padding.
bool Base64Decode(std::string_view a_text, std::vector<unsigned char>& a_out) {
    if (a_text.size() % 4 != 0) return false;
    size_t padding = 0;
    while (padding < 2 && padding < a_text.size() && a_text[a_text.size() - 1 - padding] == '=') ++padding;
    // EVP_DecodeBlock by itself tolerates white space around the text, so the strict alphabet is
    // enforced here. An "=" before the counted padding fails too.
    for (size_t i = 0; i + padding < a_text.size(); ++i) {
        const char c = a_text[i];
        const bool valid = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
                           c == '+' || c == '/';
        if (!valid) return false;
    }
    a_out.assign(a_text.size() / 4 * 3, 0);
    const int decoded = EVP_DecodeBlock(a_out.data(), reinterpret_cast<const unsigned char*>(a_text.data()),
                                        static_cast<int>(a_text.size()));
    // EVP_DecodeBlock counts the padding as data.
    if (decoded < 0 || static_cast<size_t>(decoded) < padding) return false;
    // "QUI=" has one padding character: three bytes are decoded and two remain.
    a_out.resize(static_cast<size_t>(decoded) - padding);
    return true;
}

}  // namespace

std::string HString::EncryptAES256(std::string_view a_strString, std::string_view a_strKey) {
    Key key;
    CipherContext ctx(EVP_CIPHER_CTX_new(), &EVP_CIPHER_CTX_free);
    // PKCS#7 adds 1 to 16 bytes, a full block when the text already fills its last one: 5 bytes
    // become 16, and 16 become 32.
    std::vector<unsigned char> out(a_strString.size() + 16);
    int written = 0, finalWritten = 0;
    // The order matters: each step needs the one before it, and the first failure skips the rest.
    // The final call writes the padded last block behind the bytes already written.
    const bool ok = ctx && DeriveKey(a_strKey, key) &&
                    EVP_EncryptInit_ex(ctx.get(), EVP_aes_256_cbc(), nullptr, key.data(), kZeroIv) == 1 &&
                    EVP_EncryptUpdate(ctx.get(), out.data(), &written,
                                      reinterpret_cast<const unsigned char*>(a_strString.data()),
                                      static_cast<int>(a_strString.size())) == 1 &&
                    EVP_EncryptFinal_ex(ctx.get(), out.data() + written, &finalWritten) == 1;
    if (!ok) {
        engine::Log::Exception("HString.EncryptAES256 failed");
        return "";
    }
    return Base64Encode(out.data(), static_cast<size_t>(written + finalWritten));
}

std::string HString::DecryptAES256(std::string_view a_strString, std::string_view a_strKey) {
    std::vector<unsigned char> cipher;
    if (!Base64Decode(a_strString, cipher)) {
        engine::Log::Exception("HString.DecryptAES256: the text is not Base64");
        return "";
    }
    Key key;
    CipherContext ctx(EVP_CIPHER_CTX_new(), &EVP_CIPHER_CTX_free);
    std::string plain(cipher.size() + 16, '\0');
    auto* out = reinterpret_cast<unsigned char*>(plain.data());
    int written = 0, finalWritten = 0;
    const bool started =
        ctx && DeriveKey(a_strKey, key) &&
        EVP_DecryptInit_ex(ctx.get(), EVP_aes_256_cbc(), nullptr, key.data(), kZeroIv) == 1 &&
        EVP_DecryptUpdate(ctx.get(), out, &written, cipher.data(), static_cast<int>(cipher.size())) == 1;
    // The final call checks and removes the padding. Bytes already decrypted into plain are
    // discarded when it fails.
    if (!started || EVP_DecryptFinal_ex(ctx.get(), out + written, &finalWritten) != 1) {
        engine::Log::Exception("HString.DecryptAES256: bad padding or wrong key");
        return "";
    }
    // The buffer was sized for the ciphertext plus one block, so it is cut to the bytes really
    // produced.
    plain.resize(static_cast<size_t>(written + finalWritten));
    // A wrong key can yield valid padding by chance, so the padding check alone does not settle
    // it.
    if (!utf8::IsValid(plain)) {
        engine::Log::Exception("HString.DecryptAES256: the result is not UTF-8 (wrong key)");
        return "";
    }
    return plain;
}

}  // namespace vesko
