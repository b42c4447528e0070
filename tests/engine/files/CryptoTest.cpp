/*
 * Checks SHA-1 and Base64 against published vectors, then Base64 alone for round trips and for
 * refusing malformed text.
 */
#include "engine/files/Crypto.h"

#include <gtest/gtest.h>

namespace engine {
namespace {

TEST(Sha1, KnownVectors) {
    EXPECT_EQ(Sha1Hex("abc"), "a9993e364706816aba3e25717850c26c9cd0d89d");
    EXPECT_EQ(Sha1Hex(""), "da39a3ee5e6b4b0d3255bfef95601890afd80709");
    // At 56 bytes, the padding and length no longer fit into the first 64-byte block, so this
    // needs a second one.
    EXPECT_EQ(Sha1Hex("abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq"),
              "84983e441c3bd26ebaae4aa1f95129e5e54670f1");
    std::string million(1000000, 'a');
    EXPECT_EQ(Sha1Hex(million), "34aa973cd4c4daa4f61eeb2bdbad27316534016f");
    auto digest = Sha1Bytes("abc");
    EXPECT_EQ(Base64Encode(digest), "qZk+NkcGgWq6PiVxeFDCbJzQ2J0=");
}

TEST(Base64, StandardVectorsBothWays) {
    const std::pair<std::string, std::string> vectors[] = {
        {"", ""},
        {"f", "Zg=="},
        {"fo", "Zm8="},
        {"foo", "Zm9v"},
        {"foob", "Zm9vYg=="},
        {"fooba", "Zm9vYmE="},
        {"foobar", "Zm9vYmFy"},
    };
    for (const auto& [plain, encoded] : vectors) {
        EXPECT_EQ(Base64Encode(plain), encoded);
        auto decoded = Base64Decode(encoded);
        ASSERT_TRUE(decoded) << encoded;
        EXPECT_EQ(std::string(decoded->begin(), decoded->end()), plain);
    }
}

TEST(Base64, RoundTripsEveryByteValue) {
    // 7 shares no factor with 256, so i * 7 passes through all byte values, three times over. The
    // one extra byte makes 769, which ends in a partial group and needs "==".
    std::vector<std::uint8_t> all(256 * 3 + 1);
    for (size_t i = 0; i < all.size(); ++i)
        all[i] = static_cast<std::uint8_t>(i * 7);
    std::string text = Base64Encode(all);
    EXPECT_EQ(text.find('\n'), std::string::npos);
    EXPECT_EQ(Base64Decode(text), all);
}

TEST(Base64, RefusesMalformedText) {
    // Covers wrong padding, whitespace, a character outside the alphabet, and text that goes on
    // after padding.
    for (const char* bad : {"Zg=", "Zg===", "Z===", "====", "Zm9v\n", " Zm9v", "Zm=v", "Zm9*", "Zg==Zg=="})
        EXPECT_FALSE(Base64Decode(bad)) << bad;
}

} // namespace
} // namespace engine
