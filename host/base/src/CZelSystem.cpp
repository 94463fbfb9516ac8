/*
 * Gives out the one system object, built on the first call.
 */
#include <framework/CZelSystem.h>

namespace zel::framework {

CZelSystem& CZelSystem::Instance() {
    static CZelSystem system;
    return system;
}

}  // namespace zel::framework
