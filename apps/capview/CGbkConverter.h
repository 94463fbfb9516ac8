// GBK text to UTF-8 for the terminal. A byte sequence that is not GBK comes out as "?".
#pragma once

#include <iconv.h>

#include <string>
#include <string_view>

class CGbkConverter {
public:
    // Throws CCapviewError when the system has no GBK conversion.
    CGbkConverter();
    ~CGbkConverter();
    CGbkConverter(const CGbkConverter&) = delete;
    CGbkConverter& operator=(const CGbkConverter&) = delete;

    std::string ToUtf8(std::string_view gbk);

private:
    iconv_t m_conversion;
};
