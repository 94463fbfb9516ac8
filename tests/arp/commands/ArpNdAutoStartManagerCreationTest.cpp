// The automatic ARP/ND manager comes with the first ArpNdConfig of the process: this binary holds this
// one test, so that no configuration is made before it.
#include "model/CArpNdConfig.h"

#include "support/ScopedLogCapture.h"

#include <framework/CProject.h>
#include <framework/CScriptableCreator.h>
#include <framework/CScriptableHolder.h>
#include <framework/LogLevel.h>
#include <l2l3/CGenerator.h>

#include <gtest/gtest.h>

#include <string>

namespace {

using namespace zel;

const std::string kAutoLog = "content.learning.arp.arpndconfig";
const std::string kInitialize = "Initialize ArpNdAutoStartManager - Register Generator Start Event.";
const std::string kHandler = "In Start Generator Handler.";

TEST(ArpNdAutoStartManagerCreation, TheFirstConfigurationRegistersTheHandlerOnce) {
    testsupport::ScopedLogCapture capture;
    capture.Factory().SetLevel(kAutoLog, framework::LOG_DEBUG);
    ASSERT_FALSE(framework::CProject::HasCurrentActiveInstance());
    l2l3::CGenerator::StartTraffic({}, {});
    EXPECT_EQ(capture.Sink().Count(kAutoLog, framework::LOG_DEBUG, kHandler), 0u) << "nothing registered yet";

    // Made as the default child of the project this makes.
    ASSERT_NE(arp::CArpNdConfig::OfActiveProject(), nullptr);
    const framework::CScriptableHolder<> second(framework::CScriptableCreator::Create(arp::CArpNdConfig::CLASS_ID));
    EXPECT_EQ(capture.Sink().Count(kAutoLog, framework::LOG_DEBUG, kInitialize), 1u);

    l2l3::CGenerator::StartTraffic({}, {});
    EXPECT_EQ(capture.Sink().Count(kAutoLog, framework::LOG_DEBUG, kHandler), 1u);
}

}  // namespace
