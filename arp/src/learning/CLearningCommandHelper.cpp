#include "CLearningCommandHelper.h"

#include "Logging.h"

namespace zel::arp {

framework::BLLLogger* CLearningCommandHelper::GetDevLogger() { return NamedLogger<"content.learning.arp">(); }

framework::BLLLogger* CLearningCommandHelper::GetUserLogger() { return NamedLogger<"user.command">(); }

}  // namespace zel::arp
