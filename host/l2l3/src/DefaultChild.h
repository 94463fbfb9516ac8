// Registers a parent-child relation that gives every object of source one child of destination.
#pragma once

#include <framework/BaseTypes.h>

namespace zel::l2l3 {

void AddDefaultChild(framework::RelationId id, framework::ClassId source, framework::ClassId destination);

}  // namespace zel::l2l3
