/*
 * Checks that integers are stored most significant byte first by writing, reading and appending
 * them at several widths and signs, with the expected bytes spelled out so that the host's own
 * byte order cannot hide a mistake.
 */
#include <common/ByteOrder.h>

#include <gtest/gtest.h>

#include <array>

using zel::common::append_be;
using zel::common::read_be;
using zel::common::write_be;

TEST(ByteOrderTest, WritesMostSignificantByteFirst) {
    std::uint8_t out[8] = {};
    write_be(out, std::uint32_t{0x01020304});
    EXPECT_EQ((std::vector<std::uint8_t>(out, out + 4)), (std::vector<std::uint8_t>{1, 2, 3, 4}));
    write_be(out, std::uint16_t{0xA0B0});
    EXPECT_EQ(out[0], 0xA0);
    EXPECT_EQ(out[1], 0xB0);
    write_be(out, std::uint64_t{0x0102030405060708ull});
    EXPECT_EQ((std::vector<std::uint8_t>(out, out + 8)), (std::vector<std::uint8_t>{1, 2, 3, 4, 5, 6, 7, 8}));
}

TEST(ByteOrderTest, ReadsBackEveryWidthAndSign) {
    std::uint8_t buf[8] = {};
    // In 16-bit two's complement -2 is 0xFFFE, hence the bytes FF FE; reading must restore the
    // sign as well as the bits.
    write_be(buf, std::int16_t{-2});
    EXPECT_EQ(buf[0], 0xFF);
    EXPECT_EQ(buf[1], 0xFE);
    EXPECT_EQ(read_be<std::int16_t>(buf), -2);
    write_be(buf, std::int32_t{-123456789});
    EXPECT_EQ(read_be<std::int32_t>(buf), -123456789);
    write_be(buf, std::int64_t{INT64_MIN});
    EXPECT_EQ(read_be<std::int64_t>(buf), INT64_MIN);
    write_be(buf, std::uint8_t{0x7F});
    EXPECT_EQ(read_be<std::uint8_t>(buf), 0x7F);
    write_be(buf, std::int8_t{-1});
    EXPECT_EQ(read_be<std::int8_t>(buf), -1);
    // A static_assert takes only a constant expression, so this line stops compiling if read_be
    // can no longer run at compile time.
    static_assert(read_be<std::uint16_t>(std::array<std::uint8_t, 2>{0x12, 0x34}.data()) == 0x1234);
}

TEST(ByteOrderTest, AppendsToAVector) {
    std::vector<std::uint8_t> out{0xEE};
    append_be(out, std::uint16_t{0x0102});
    append_be(out, std::int32_t{-1});
    EXPECT_EQ(out, (std::vector<std::uint8_t>{0xEE, 0x01, 0x02, 0xFF, 0xFF, 0xFF, 0xFF}));
}
