/*
 * Pins the output of QelCrypto to fixed strings: SHA-1 in hex, MD5 in Base64 over key plus text,
 * and the checksum block built from a query. makeCheckSum has two forms: with a key argument it
 * returns the bare digest, without one it takes the key from AppSettings and returns the block.
 * Tests that need a configured key set it first, and the fixture resets the settings afterwards.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ClassesTestSupport.h"
#include "Tools/QelCrypto.h"
#include "platform/AppSettings.h"

using classestest::GameTest;
using vantor::LogCapture;
using vantor::LogSink;

namespace {

class QelCryptoTest : public GameTest {
protected:
    void TearDown() override {
        // AppSettings is static state, so a key set in one test would otherwise reach the next.
        AppSettings::reset();
        GameTest::TearDown();
    }
};

TEST_F(QelCryptoTest, Sha1MatchesTheStandardVectors) {
    struct Case {
        std::string text, hex;
    };
    const std::vector<Case> cases = {
        {"", "da39a3ee5e6b4b0d3255bfef95601890afd80709"},
        {"abc", "a9993e364706816aba3e25717850c26c9cd0d89d"},
        {"abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq", "84983e441c3bd26ebaae4aa1f95129e5e54670f1"},
        {"The quick brown fox jumps over the lazy dog", "2fd4e1c67a2d28fced849ee1bb76e7391b93eb12"},
        {std::string("abc\0def", 7), "a9993e364706816aba3e25717850c26c9cd0d89d"},  // up to the zero byte
    };
    for (const auto& c : cases) EXPECT_EQ(QelCrypto::sha1(c.text), c.hex);
}

TEST_F(QelCryptoTest, Md5DigestsInBase64WithTheKeyInFront) {
    // MD5 of "" is d41d8cd98f00b204e9800998ecf8427e, of "abc" 900150983cd24fb0d6963f7d28e17f72,
    // of "message digest" f96b697d7cb7938d525a2f31aaf161d0 (RFC 1321), here in Base64.
    struct Case {
        std::string key, text, base64;
    };
    const std::vector<Case> cases = {
        {"", "", "1B2M2Y8AsgTpgAmY7PhCfg=="},
        {"", "abc", "kAFQmDzST7DWlj99KOF/cg=="},
        {"a", "bc", "kAFQmDzST7DWlj99KOF/cg=="},
        {"message ", "digest", "+WtpfXy3k41SWi8xqvFh0A=="},
    };
    for (const auto& c : cases) EXPECT_EQ(QelCrypto::makeCheckSum(c.text, c.key), c.base64) << c.key << c.text;

    // The key now comes from AppSettings: "ab" in front of "c" digests "abc", hence the same
    // Base64 as in the table.
    AppSettings::setChecksumKey("ab");
    EXPECT_EQ(QelCrypto::md5encode("c"), "kAFQmDzST7DWlj99KOF/cg==");
    for (const std::string& text : std::vector<std::string>{"", "x", "a=1&b=2", std::string(1000, 'z')}) {
        const std::string d = QelCrypto::md5encode(text);
        // An MD5 has 16 bytes, five groups of three and one byte over: 5 * 4 characters, two more
        // and "==" make 24, whatever the length of the text.
        EXPECT_EQ(d.size(), 24u);
        EXPECT_EQ(d.substr(22), "==");
    }
    const unsigned char bytes[] = {0x00, 0x0f, 0xa5, 0xff};
    EXPECT_EQ(QelCrypto::bin2hex(bytes, 4), "000fa5ff");
}

TEST_F(QelCryptoTest, ChecksumBlockOfAQuery) {
    AppSettings::setChecksumKey("k3y5ecrt");
    struct Case {
        std::string query, digested, names;
    };
    // Only a leading "?" is dropped before digesting. A name is what stands before "=", or the
    // whole part if it has none; repeats stay, and the "?" inside "x=1?y=2" belongs to the value
    // of x.
    const std::vector<Case> cases = {
        {"?a=1&b=2", "a=1&b=2", "a,b"},
        {"a=1&b=2", "a=1&b=2", "a,b"},
        {"a=1&flag&a=3", "a=1&flag&a=3", "a,flag,a"},
        {"x=1?y=2", "x=1?y=2", "x"},
        {"", "", ""},
        {"?", "", ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(QelCrypto::makeCheckSum(c.query),
                  "&chk_sum=" + QelCrypto::makeCheckSum(c.digested, "k3y5ecrt") + "&chk_param=" + c.names)
            << c.query;
    }
}

TEST_F(QelCryptoTest, WithoutAKeyTheChecksumIsEmpty) {
    AppSettings::setChecksumKey("");
    EXPECT_EQ(QelCrypto::md5encode("abc"), "");
    EXPECT_EQ(QelCrypto::makeCheckSum("?a=1&b=2"), "&chk_sum=&chk_param=a,b");
}

TEST_F(QelCryptoTest, LoggedQueriesMaskThePassword) {
    AppSettings::setChecksumKey("k3y5ecrt");
    QelConsoleUtil::setVisibleLog(true);
    LogCapture capture;
    // One call for each form of makeCheckSum, so masking is checked both at the end of a query and
    // in a text with its own key.
    QelCrypto::makeCheckSum("?user_master_id=5&password=hunter2");
    QelCrypto::makeCheckSum("password=hunter2", "k");
    const auto texts = capture.texts(LogSink::Platform);
    ASSERT_FALSE(texts.empty());
    EXPECT_EQ(texts.front(), "url_query :user_master_id=5&password=****");
    for (const auto& t : texts) EXPECT_EQ(t.find("hunter2"), std::string::npos) << t;
    EXPECT_TRUE(capture.contains("test: &chk_sum="));
    EXPECT_TRUE(capture.contains("text:password=****"));
    EXPECT_TRUE(capture.contains("c[15]=0x"));
}

} // namespace
