#include <core/Messenger.h>

#include <core/CRpcManager.h>

namespace zel::core {

// Too late to ask the derived messenger for its name: one that can still give it has forgotten itself already.
Messenger::~Messenger() { CRpcManager::Instance().ForgetMessenger(*this, {}); }

}  // namespace zel::core
