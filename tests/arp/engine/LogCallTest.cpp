// A component's log calls carry the caller's place and write the same line on both loggers, in order.
#include "LogCall.h"

#include "support/ScopedLogCapture.h"

#include <framework/LogLevel.h>

#include <gtest/gtest.h>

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

}  // namespace
}  // namespace zel::arp
