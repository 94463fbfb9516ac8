// GBK to UTF-8 for the terminal, including bytes that are not GBK and texts longer than one chunk.
#include <gtest/gtest.h>

#include <string>

#include "CGbkConverter.h"

namespace {

TEST(GbkConverter, ConvertsGbkAndMarksWhatIsNot)
{
    struct Case {
        std::string gbk;
        std::string utf8;
    };
    const Case cases[] = {
        {"", ""},
        {"ARP", "ARP"},
        {"\xD3\xB2\xBC\xFE\xC0\xE0\xD0\xCD:0001H", "硬件类型:0001H"},
        {"\xCE\xB4\xD6\xAA", "未知"},
        {"a\xFF" "b", "a?b"},
        {"\xCE\xB4\xD6", "未?"},
    };
    CGbkConverter gbk;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.utf8);
        EXPECT_EQ(gbk.ToUtf8(c.gbk), c.utf8);
    }
}

TEST(GbkConverter, ConvertsTextLongerThanOneChunk)
{
    std::string gbk;
    std::string utf8;
    for (int i = 0; i < 500; ++i) {
        gbk += "\xC7\xEB\xC7\xF3";
        utf8 += "请求";
    }
    CGbkConverter converter;

    EXPECT_EQ(converter.ToUtf8(gbk), utf8);
}

}  // namespace
