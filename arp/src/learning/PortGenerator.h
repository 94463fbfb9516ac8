// A port's traffic generator and the generator's configuration, as the learning code finds them: the
// port's child of the generator class and the generator's child of the configuration class. The
// raising forms warn on the developer logger with the learning text of what is missing.
#pragma once

#include "LearningLog.h"

#include <core/CPort.h>
#include <framework/LogLevel.h>
#include <framework/ScriptableCast.h>
#include <l2l3/CGenerator.h>
#include <l2l3/CGeneratorConfig.h>

namespace zel::arp {

// Null when the port has none.
inline l2l3::CGenerator* FindPortGenerator(const core::CPort& port) {
    return framework::ScriptableCast<l2l3::CGenerator>(port.GetObject(l2l3::CGenerator::CLASS_ID));
}

inline l2l3::CGenerator& PortGeneratorOf(const core::CPort& port) {
    l2l3::CGenerator* generator = FindPortGenerator(port);
    if (!generator) FailLearning(framework::LOG_WARN, Through::Plain, "L2 learning: generator object is NULL\n");
    return *generator;
}

inline l2l3::CGeneratorConfig& PortGeneratorConfigOf(const core::CPort& port) {
    auto* config = framework::ScriptableCast<l2l3::CGeneratorConfig>(
        PortGeneratorOf(port).GetObject(l2l3::CGeneratorConfig::CLASS_ID));
    if (!config)
        FailLearning(framework::LOG_WARN, Through::Plain, "L2 learning: generator configuration object is NULL\n");
    return *config;
}

}  // namespace zel::arp
