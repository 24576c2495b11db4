#include <gtest/gtest.h>

#include <string>

#include "framework/core/data/HString.h"
#include "platform/engine/Log.h"

using namespace vesko;
using vesko::engine::LogCapture;

// Produced with: printf %s TEXT | openssl enc -aes-256-cbc -K $(printf %s KEY | openssl dgst -sha256 -hex)
//                -iv 00000000000000000000000000000000 -base64 -A
TEST(HStringCipherTest, MatchesTheServersFormat) {
    struct Case {
        const char* key;
        const char* text;
        const char* cipher;
    };
    const Case cases[] = {
        {"secret", "hello world", "uzStrdjjf4CLCMcsdRTKYA=="},
        {"secret", "", "5de863U22NzSsHoxv5zbfQ=="},
        {"secret", "0123456789abcdef", "OJAkBoGtiq/0F++FeKjCACC7XQP9tKiLtfxCAZh/ae4="},
        {"키", "한글 평문 16바이트 이상 text",
         "AZy5NKXEwZ/WgPswKHvOnZVzOO76QZFjyisV3ffi7fl0TVzCmjDdpbNHEHI08bSb"},
        {"", "plain", "hIPrcJPauF0Hj+6uZf/Ikg=="},
        {"ENC-KEY", "010-1234-5678", "wiHMipnySBDCrzxEgdMClg=="},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(HString::EncryptAES256(c.text, c.key), c.cipher) << c.text;
        EXPECT_EQ(HString::DecryptAES256(c.cipher, c.key), c.text) << c.cipher;
    }
}

TEST(HStringCipherTest, RoundTripsAnyText) {
    std::string binaryish;
    for (int i = 1; i < 128; ++i) binaryish.push_back(static_cast<char>(i));
    const std::string texts[] = {"",
                                 "a",
                                 std::string(15, 'x'),
                                 std::string(16, 'x'),
                                 std::string(17, 'x'),
                                 "줄\n바꿈\r\n",
                                 binaryish,
                                 std::string(10'000, 'k')};
    for (const auto& text : texts) {
        const std::string cipher = HString::EncryptAES256(text, "k3y");
        EXPECT_EQ(cipher.size() % 4, 0u);
        EXPECT_EQ(cipher.find_first_of("\r\n"), std::string::npos);
        EXPECT_EQ(HString::DecryptAES256(cipher, "k3y"), text) << text.size() << " bytes";
    }
}

TEST(HStringCipherTest, FailuresAnswerEmptyAndNeverLogTheKey) {
    LogCapture log;
    const std::string key = "TOPSECRET-field-key";
    const std::string cipher = HString::EncryptAES256("hello world", key);
    const std::string bad[] = {
        "",
        "uzStrdjjf4CLCMcsdRTKYA",      // padding missing
        " uzStrdjjf4CLCMcsdRTKYA==",   // white space
        "uzStrdjjf4CLCMcs\ndRTKYA==",  // line break
        "uzStrdjjf4CLCMcs*dRTKYA==",
        "aGVsbG8=",  // Base64, but not a whole block
        "uzStrdjjf4CLCMcsdRTK====",
        cipher.substr(0, cipher.size() - 4),
    };
    for (const auto& text : bad) EXPECT_EQ(HString::DecryptAES256(text, key), "") << '"' << text << '"';
    for (const char* wrongKey : {"TOPSECRET-field-keY", "", "TOPSECRET-field-key ", "secret"})
        EXPECT_EQ(HString::DecryptAES256(cipher, wrongKey), "") << wrongKey;
    // The right key, but the plain bytes are not UTF-8: never handed on as a text.
    const std::string notUtf8 = HString::EncryptAES256("\xC3\x28", key);
    ASSERT_FALSE(notUtf8.empty());
    EXPECT_EQ(HString::DecryptAES256(notUtf8, key), "");
    EXPECT_GE(log.Count("DecryptAES256"), 13);
    for (const auto& line : log.Lines()) {
        EXPECT_EQ(line.message.find(key), std::string::npos) << line.message;
        EXPECT_EQ(line.message.find("hello"), std::string::npos) << line.message;
    }
}
