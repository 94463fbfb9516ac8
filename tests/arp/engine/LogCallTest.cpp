// A component's log calls carry the caller's place and write the same line on both loggers, in order.
#include "LogCall.h"

#include "support/ScopedLogCapture.h"

#include <common/CMacAddress.h>
#include <framework/LogLevel.h>

#include <gtest/gtest.h>

#include <iomanip>
#include <string>
#include <string_view>
#include <vector>

namespace zel::arp {
namespace {

constexpr LoggerName kDevLog{"test.logcall.dev"};
constexpr LoggerName kUserLog{"test.logcall.user"};
constexpr LogTo<kDevLog> Dev;
constexpr LogToBoth<kDevLog, kUserLog> Both;

TEST(LogCall, ALineCarriesTheCallersPlaceAndGoesToBothLoggersDeveloperFirst) {
    testsupport::ScopedLogCapture capture;
    capture.Factory().SetLevel("test.logcall.dev", framework::LOG_DEBUG);
    capture.Factory().SetLevel("test.logcall.user", framework::LOG_DEBUG);
    const int line = __LINE__ + 1;
    Both(framework::LOG_WARN, "port ", 7, " is down");
    Dev(framework::LOG_DEBUG, "only here");

    const auto& records = capture.Sink().Records();
    ASSERT_EQ(records.size(), 3u);
    EXPECT_EQ(records[0].logger, "test.logcall.dev");
    EXPECT_EQ(records[1].logger, "test.logcall.user");
    for (int i : {0, 1}) {
        EXPECT_EQ(records[i].text, "port 7 is down");
        EXPECT_EQ(records[i].level, framework::LOG_WARN);
        EXPECT_EQ(records[i].file, __FILE__);
        EXPECT_EQ(records[i].line, line);
    }
    EXPECT_EQ(records[2].text, "only here");
    EXPECT_EQ(records[2].line, line + 1);
}

// A part whose printing logs a line of its own, as a value's text might.
struct LoggingPart {
    friend std::ostream& operator<<(std::ostream& out, const LoggingPart&) {
        Dev(framework::LOG_WARN, "inner ", 2);
        return out << "part";
    }
};

// A part that leaves the stream printing in hexadecimal, zero-filled.
struct HexPart {
    friend std::ostream& operator<<(std::ostream& out, const HexPart&) {
        return out << std::hex << std::setfill('0') << std::setw(4) << 255;
    }
};

TEST(LogCall, EveryLineHasItsOwnTextAndPlainFormattingWhatEverTheLineBeforeOrInsideDid) {
    testsupport::ScopedLogCapture capture;
    Dev(framework::LOG_WARN, "outer ", 1, " ", LoggingPart{}, " ", 3);
    Dev(framework::LOG_WARN, "hex ", HexPart{}, " ", 16);
    Dev(framework::LOG_WARN, "after ", 16, " ", 7);

    std::vector<std::string> texts;
    for (const auto& record : capture.Sink().Records()) texts.push_back(record.text);
    EXPECT_EQ(texts, (std::vector<std::string>{"inner 2", "outer 1 part 3", "hex 00ff 10", "after 16 7"}));
}

// A part whose printing logs a line of plain text parts of its own.
struct PlainLoggingPart {
    friend std::ostream& operator<<(std::ostream& out, const PlainLoggingPart&) {
        Dev(framework::LOG_WARN, "inner ", std::string("plain"));
        return out << "part";
    }
};

TEST(LogCall, PlainTextPartsGiveTheStreamsTextAndEachLineOnlyItsOwn) {
    testsupport::ScopedLogCapture capture;
    const common::CMacAddress mac(std::string_view("02:10:92:00:0a:ff"));
    Dev(framework::LOG_WARN, "New MAC for interface is : ", mac);
    Dev(framework::LOG_WARN, std::string("port "), std::string_view("p1"), " has ", mac, " and ", mac);
    Dev(framework::LOG_WARN, "");
    Dev(framework::LOG_WARN, "outer ", PlainLoggingPart{}, " ", mac);
    Dev(framework::LOG_WARN, "last");

    std::vector<std::string> texts;
    for (const auto& record : capture.Sink().Records()) texts.push_back(record.text);
    EXPECT_EQ(texts, (std::vector<std::string>{"New MAC for interface is : 02:10:92:00:0a:ff",
                                               "port p1 has 02:10:92:00:0a:ff and 02:10:92:00:0a:ff", "",
                                               "inner plain", "outer part 02:10:92:00:0a:ff", "last"}));
}

}  // namespace
}  // namespace zel::arp
