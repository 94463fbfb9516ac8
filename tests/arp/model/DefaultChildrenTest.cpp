// The children the host makes for the plug-in's classes from their relations: every port its reports
// and ARP cache (beside the host's own generator and analyzer), every project its two configurations,
// and nobody counters of its own accord.
#include "ModelFixture.h"
#include "model/CArpCache.h"
#include "model/CArpNdConfig.h"
#include "model/CArpNdReport.h"
#include "model/CArpNdResults.h"
#include "model/CL2LearningConfig.h"
#include "model/CPingReport.h"

#include <core/CPort.h>
#include <l2l3/CAnalyzer.h>
#include <l2l3/CAnalyzerPortResults.h>
#include <l2l3/CGenerator.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <map>

namespace {

using namespace arptest;
using zel::core::CPort;
using zel::framework::ClassId;
using zel::framework::CProject;
using zel::framework::CScriptable;
using zel::framework::ScriptableVec;

// The children are counted by class, so their order doesn't matter. The filter 0 doesn't narrow
// the search to one class, as the callers find several classes in the result. A class seen for the
// first time starts at 0 and becomes 1.
std::map<ClassId, int> ChildClasses(const CScriptable& parent) {
    ScriptableVec children;
    parent.GetObjects(children, 0);
    std::map<ClassId, int> classes;
    for (const auto* child : children) ++classes[child->GetClassId()];
    return classes;
}

using DefaultChildren = ModelFixture;

// The whole map is compared, so a seventh class or a second child of one of the six fails as well
// as a missing one.
TEST_F(DefaultChildren, APortGetsItsTwoReportsAndItsArpCache) {
    auto& project = Make<CProject>();
    auto& port = Make<CPort>(&project);
    const std::map<ClassId, int> expected = {
        {zel::arp::CArpCache::CLASS_ID, 1},   {zel::arp::CArpNdReport::CLASS_ID, 1},
        {zel::arp::CPingReport::CLASS_ID, 1}, {zel::l2l3::CGenerator::CLASS_ID, 1},
        {zel::l2l3::CAnalyzer::CLASS_ID, 1},  {zel::l2l3::CAnalyzerPortResults::CLASS_ID, 1}};
    EXPECT_EQ(ChildClasses(port), expected);
    for (const auto& [classId, count] : expected) EXPECT_EQ(port.GetObject(classId)->GetParent(), &port);
}

TEST_F(DefaultChildren, AProjectGetsItsTwoConfigurationsAndNoCounters) {
    auto& project = Make<CProject>();
    // The port is needed by the last lookup below, which fetches it from the project and asks it
    // for counters too.
    Make<CPort>(&project);
    const auto classes = ChildClasses(project);
    // Unlike the port's test, this one looks up single classes, so other children of the project
    // are allowed. A missing configuration makes at() throw, which fails the test.
    EXPECT_EQ(classes.at(zel::arp::CArpNdConfig::CLASS_ID), 1);
    EXPECT_EQ(classes.at(zel::arp::CL2LearningConfig::CLASS_ID), 1);
    EXPECT_EQ(classes.count(zel::arp::CArpNdResults::CLASS_ID), 0u);
    ScriptableVec results;
    project.GetObjects(results, zel::arp::CArpNdResults::CLASS_ID);
    project.GetObject(CPort::CLASS_ID)->GetObjects(results, zel::arp::CArpNdResults::CLASS_ID);
    EXPECT_TRUE(results.empty());
}

}  // namespace
