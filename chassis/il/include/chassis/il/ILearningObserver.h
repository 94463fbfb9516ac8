// Receives the learning engine's notifications as they fall due.
#pragma once

#include "chassis/il/LearningTypes.h"

namespace zel::chassis {

class ILearningObserver {
public:
    virtual ~ILearningObserver() = default;
    virtual void OnStateNotification(const StateNotice& notice) = 0;
    virtual void OnStatsNotification(const StatsNotice& notice) = 0;
};

}  // namespace zel::chassis
