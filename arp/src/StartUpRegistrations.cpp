// What the library hands the host while it loads, before the host calls PluginRegister: each class's
// metaclass and the two apply handlers; and the hook through which every ArpNdConfig makes sure that the
// automatic ARP/ND manager exists. They are all here, written in the order they are to register, because
// static objects are built in the order written within one unit but in link order across units.
#include "ApplyHandlerRegistrar.h"
#include "ArpNdAutoStartManager.h"
#include "CArpNdStartCommand.h"
#include "CArpNdStartOnAllDevicesCommand.h"
#include "CArpNdStartOnAllStreamBlocksCommand.h"
#include "CArpNdStopCommand.h"
#include "CArpNdUpdateArpCacheCommand.h"
#include "CArpNdVerifyResolvedCommand.h"
#include "CL2LearningStartCommand.h"
#include "CL2LearningStopCommand.h"
#include "CPingStartCommand.h"
#include "CPingStopCommand.h"
#include "CPingVerifyConnectivityCommand.h"
#include "LearningDb.h"
#include "model/CArpCache.h"
#include "model/CArpNdConfig.h"
#include "model/CArpNdReport.h"
#include "model/CArpNdResults.h"
#include "model/CL2LearningConfig.h"
#include "model/CPingReport.h"

#include <core/ApplyContext.h>
#include <core/CPort.h>
#include <framework/CMetaClass.h>
#include <framework/CProject.h>

namespace zel::arp {
namespace {

using framework::CMetaClass;

// The port's apply handler of the L2 learning configuration: nothing is sent to the IL for it.
void ApplyL2LearningConfig(core::ApplyContext&) {}

void CreateAutoStartManager() { ArpNdAutoStartManager::Instance(); }

[[maybe_unused]] const CMetaClass& g_arpCache = CArpCache::GetMetaClassStatic();
[[maybe_unused]] const CMetaClass& g_arpNdConfig = CArpNdConfig::GetMetaClassStatic();
[[maybe_unused]] const bool g_autoStartManagerHook =
    (CArpNdConfig::SetConstructionHook(&CreateAutoStartManager), true);
[[maybe_unused]] const CMetaClass& g_arpNdReport = CArpNdReport::GetMetaClassStatic();
[[maybe_unused]] const CMetaClass& g_arpNdStartCommand = CArpNdStartCommand::GetMetaClassStatic();
[[maybe_unused]] const CMetaClass& g_arpNdStartOnAllDevicesCommand =
    CArpNdStartOnAllDevicesCommand::GetMetaClassStatic();
[[maybe_unused]] const CMetaClass& g_arpNdStartOnAllStreamBlocksCommand =
    CArpNdStartOnAllStreamBlocksCommand::GetMetaClassStatic();
[[maybe_unused]] const CMetaClass& g_arpNdStopCommand = CArpNdStopCommand::GetMetaClassStatic();
[[maybe_unused]] const CMetaClass& g_arpNdUpdateArpCacheCommand = CArpNdUpdateArpCacheCommand::GetMetaClassStatic();
[[maybe_unused]] const CMetaClass& g_arpNdVerifyResolvedCommand = CArpNdVerifyResolvedCommand::GetMetaClassStatic();
[[maybe_unused]] const CMetaClass& g_l2LearningConfig = CL2LearningConfig::GetMetaClassStatic();
const ApplyHandlerRegistrar g_applyL2LearningConfig("ApplyL2LearningConfig", "DEFAULT", false, core::CPort::CLASS_ID,
                                                    ApplyHandlerRegistrar::Handler(&ApplyL2LearningConfig));
[[maybe_unused]] const CMetaClass& g_l2LearningStartCommand = CL2LearningStartCommand::GetMetaClassStatic();
[[maybe_unused]] const CMetaClass& g_l2LearningStopCommand = CL2LearningStopCommand::GetMetaClassStatic();
const ApplyHandlerRegistrar g_applyLearningDb("ArpNd:LearningDb", "Learning", false, framework::CProject::CLASS_ID,
                                              ApplyHandlerRegistrar::Handler(&CLearningDb::OnApply));
[[maybe_unused]] const CMetaClass& g_pingReport = CPingReport::GetMetaClassStatic();
[[maybe_unused]] const CMetaClass& g_pingStartCommand = CPingStartCommand::GetMetaClassStatic();
[[maybe_unused]] const CMetaClass& g_pingStopCommand = CPingStopCommand::GetMetaClassStatic();
[[maybe_unused]] const CMetaClass& g_pingVerifyConnectivityCommand =
    CPingVerifyConnectivityCommand::GetMetaClassStatic();
[[maybe_unused]] const CMetaClass& g_arpNdResults = CArpNdResults::GetMetaClassStatic();

}  // namespace
}  // namespace zel::arp
