/*
 * Prepares a port's generator for L2 learning and keeps the user's settings so they can be put
 * back. The save method refuses a null port or a running generator before it changes anything,
 * then copies each setting into the caller's record just before overwriting it. The other methods
 * count the flows of a port's active stream blocks and store such a record under its port.
 */
#include "CLearningCommandHelper.h"

#include "InsertTraced.h"
#include "LearningLog.h"
#include "PortGenerator.h"

#include <core/CPort.h>
#include <framework/CZelRunTimeError.h>
#include <framework/LogLevel.h>
#include <framework/ScriptableCast.h>
#include <l2l3/CGenerator.h>
#include <l2l3/CGeneratorConfig.h>
#include <l2l3/CStreamBlock.h>

#include <cstdint>
#include <limits>
#include <string>

namespace zel::arp {
namespace {

using framework::LOG_ERROR;
using framework::LOG_WARN;

constexpr LogToBoth<"content.learning.arp", "user.command"> Both;

// A duration too long to count is the longest one.
std::uint64_t SaturatingProduct(std::uint64_t a, std::uint64_t b) {
    // The builtin returns true on overflow and leaves the wrapped result in product, so product is
    // used only when it returned false: 3 x 200 gives 600, while 2^40 x 2^40 gives the 64-bit
    // maximum.
    std::uint64_t product = 0;
    return __builtin_mul_overflow(a, b, &product) ? std::numeric_limits<std::uint64_t>::max() : product;
}

void FailWhenRunning(const core::CPort& port) {
    if (!PortGeneratorOf(port).IsRunning()) return;
    const std::string text = "L2 learning: Generator is running on " + port.GetDisplayName() +
                             " - it should be stopped before start L2 learning\n";
    Both(LOG_ERROR, text);
    throw framework::CZelRunTimeError(text, true);
}

}  // namespace

void CLearningCommandHelper::SaveChangeGeneratorConfigForL2Learning(core::CPort* port,
                                                                    CLearningCommon::GeneratorConfigLearning_t& saved,
                                                                    std::uint64_t flows, std::uint32_t repeatCount,
                                                                    std::uint32_t rate) {
    if (!port) FailLearning(LOG_WARN, Through::Plain, "L2 learning: port object is NULL\n");
    // Comes before the first save, so a throw here leaves both saved and the generator as they
    // were.
    FailWhenRunning(*port);
    l2l3::CGeneratorConfig& config = PortGeneratorConfigOf(*port);
    saved.durationMode = config.GetDurationMode();
    config.SetDurationMode(l2l3::CGeneratorConfig::DURATION_BURSTS);
    saved.duration = config.GetDuration();
    // In burst mode, with the burst size set to 1 below, this counts single frames: 3 repeats of
    // 200 flows give 600 bursts.
    config.SetDuration(static_cast<double>(SaturatingProduct(repeatCount, flows)));
    saved.schedulingMode = config.GetSchedulingMode();
    config.SetSchedulingMode(l2l3::CGeneratorConfig::SCHEDULING_PORT_BASED);
    saved.loadUnit = config.GetLoadUnit();
    config.SetLoadUnit(l2l3::CGeneratorConfig::LOAD_FRAMES_PER_SECOND);
    saved.fixedLoad = config.GetFixedLoad();
    config.SetFixedLoad(static_cast<double>(rate));
    saved.burstSize = config.GetBurstSize();
    config.SetBurstSize(1);
}

std::uint64_t CLearningCommandHelper::GetTotalNumberOfFlowsOnPort(const core::CPort* port) {
    if (!port) return 0;
    framework::ScriptableVec children;
    port->GetObjects(children, l2l3::CStreamBlock::CLASS_ID);
    std::uint64_t flows = 0;
    for (const framework::CScriptable* child : children) {
        const auto* streamBlock = framework::ScriptableCast<l2l3::CStreamBlock>(child);
        // Inactive blocks add nothing: active blocks of 100 and 50 flows beside an inactive one of
        // 30 give 150.
        if (streamBlock && streamBlock->GetActive()) flows += streamBlock->GetFlowCount();
    }
    return flows;
}

CLearningCommandHelper::GeneratorConfigMap::iterator CLearningCommandHelper::InsertPortGeneratorConfigMap(
    GeneratorConfigMap& map, core::CPort* port, CLearningCommon::GeneratorConfigLearning_t saved) {
    return InsertTraced(map, port, saved, "InsertPortGeneratorConfigMap");
}

}  // namespace zel::arp
