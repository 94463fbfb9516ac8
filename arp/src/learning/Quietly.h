// Work done on the way out of a failure: whatever it raises is dropped, so that the first failure is
// the one reported.
#pragma once

namespace zel::arp {

template <typename Work>
void Quietly(Work&& work) {
    try {
        work();
    } catch (...) {
    }
}

}  // namespace zel::arp
