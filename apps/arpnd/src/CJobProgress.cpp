/*
 * Writes each phase text of a job to the log at info level.
 */
#include "arpnd/CJobProgress.h"

#include <framework/BLLLoggerFactory.h>

namespace zel::arpnd {

void CJobProgress::Phase(const std::string& text) {
    framework::BLLLoggerFactory::GetInstance()->GetLogger("user.arpnd.job")->Info(text, __FILE__, __LINE__);
}

}  // namespace zel::arpnd
