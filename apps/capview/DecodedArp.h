// What the decoder made of one frame's ARP layer, with its texts in GBK.
#pragma once

#include <cstddef>

#include "CString.h"
#include "CTreeCtrl.h"

struct DecodedArp {
    CTreeCtrl tree;
    CString protocol;
    CString info;
    std::size_t capturedHeaderBytes = 0;  // of the 28 header bytes, how many the frame holds
};
