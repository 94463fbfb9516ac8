#include <core/Messenger.h>

#include <core/CRpcManager.h>

namespace zel::core {

Messenger::~Messenger() { CRpcManager::Instance().ForgetMessenger(*this); }

}  // namespace zel::core
