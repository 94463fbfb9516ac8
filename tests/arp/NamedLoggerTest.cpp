// The plug-in's logger getters, shown on a logger name of the test's own so that no other test has kept
// it already.
#include "LogCall.h"
#include "support/ScopedLogCapture.h"

#include <framework/LogLevel.h>

#include <gtest/gtest.h>

namespace {

using namespace zel;

constexpr arp::LoggerName kName{"content.arp.getter"};
constexpr arp::LogTo<kName> Log;

TEST(NamedLogger, AsksAgainWhileTheFactoryGivesNoneThenKeepsTheLoggerItGot) {
    testsupport::ScopedLogCapture capture;
    auto& factory = testsupport::ScopedLogCapture::Factory();
    // With the logger withheld, the getter returns null and the log call must drop its line rather
    // than use the null pointer.
    factory.SetWithheld("content.arp.getter", true);
    EXPECT_EQ(arp::NamedLogger<kName>(), nullptr);
    Log(framework::LOG_INFO, "lost");
    EXPECT_TRUE(capture.Sink().Records().empty());

    // The earlier null must not have been remembered: the next log call asks the factory again and
    // its line arrives, while "lost" stays lost.
    factory.SetWithheld("content.arp.getter", false);
    Log(framework::LOG_INFO, "written");
    framework::BLLLogger* logger = arp::NamedLogger<kName>();
    EXPECT_EQ(logger, factory.GetLogger("content.arp.getter"));
    ASSERT_EQ(capture.Sink().Find("content.arp.getter", framework::LOG_INFO).size(), 1u);
    EXPECT_EQ(capture.Sink().Find("content.arp.getter", framework::LOG_INFO)[0].text, "written");

    // Withheld once more, the factory could only give null, so an equal pointer proves the getter
    // answers from what it kept. The last call lifts the withholding for later users of the shared
    // factory.
    factory.SetWithheld("content.arp.getter", true);
    EXPECT_EQ(arp::NamedLogger<kName>(), logger);
    factory.SetWithheld("content.arp.getter", false);
}

}  // namespace
