/*
 * Converts text through one iconv descriptor, opened once and reused for every call.
 */
#include "CGbkConverter.h"

#include <array>
#include <cerrno>

#include "CCapviewError.h"

namespace {

const iconv_t kNoConversion = reinterpret_cast<iconv_t>(-1);
constexpr std::size_t kConversionFailed = static_cast<std::size_t>(-1);

}  // namespace

CGbkConverter::CGbkConverter() : m_conversion(iconv_open("UTF-8", "GBK"))
{
    if (m_conversion == kNoConversion) {
        throw CCapviewError("this system cannot convert GBK text to UTF-8");
    }
}

CGbkConverter::~CGbkConverter() { iconv_close(m_conversion); }

std::string CGbkConverter::ToUtf8(std::string_view gbk)
{
    std::string utf8;
    char* input = const_cast<char*>(gbk.data());  // iconv does not write to its input
    std::size_t inputLeft = gbk.size();
    // Returns the descriptor to its initial state, so nothing carries over from an earlier text.
    iconv(m_conversion, nullptr, nullptr, nullptr, nullptr);
    while (inputLeft > 0) {
        std::array<char, 256> chunk;
        char* output = chunk.data();
        std::size_t outputLeft = chunk.size();
        const std::size_t result = iconv(m_conversion, &input, &inputLeft, &output, &outputLeft);
        utf8.append(chunk.data(), chunk.size() - outputLeft);
        // E2BIG only means the chunk is full; the loop goes on with the rest. Other failures,
        // including a character cut off at the end, cost one byte and yield one "?", so the loop
        // still moves forward.
        if (result == kConversionFailed && errno != E2BIG) {
            utf8 += '?';
            ++input;
            --inputLeft;
            iconv(m_conversion, nullptr, nullptr, nullptr, nullptr);
        }
    }
    return utf8;
}
