// The main job's own progress: one line as each phase starts (reading, building, apply, each command,
// each timed event, the wait for background work), logged at info on the user logger "user.arpnd.job",
// so that it reaches the progress stream with the plug-in's user lines and a long run is never silent.
#pragma once

#include <string>

namespace zel::arpnd {

class CJobProgress {
public:
    static void Phase(const std::string& text);
};

}  // namespace zel::arpnd
