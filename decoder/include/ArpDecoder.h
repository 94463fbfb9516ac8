// The ARP decoder plug-in of the capture viewer: given the bytes of an ARP header it fills the viewer's
// tree control and its protocol and summary texts. Texts are GBK bytes. The viewer finds both functions
// by these plain names.
#pragma once

#include "CString.h"
#include "CTreeCtrl.h"

#if defined(__GNUC__)
#define ARP_DECODER_EXPORT __attribute__((visibility("default")))
#else
#define ARP_DECODER_EXPORT
#endif

extern "C" {

// Adds the root "ARP" and one child per header field that lies wholly within length bytes under parent;
// nothing when tree or data is null. *offset is the packet offset of this layer's type field on entry and
// is left increased by 2. Returns the header length, 28.
ARP_DECODER_EXPORT int Parse(CTreeCtrl* tree, HTREEITEM parent, const unsigned char* data, int length,
                             int* offset);

// Appends "ARP" to protocol and the one-line summary to info. data must hold at least 28 readable bytes;
// second is not read; a null pointer is skipped. Returns the header length, 28.
ARP_DECODER_EXPORT int ParseBriefing(const unsigned char* data, int second, CString* protocol,
                                     CString* info);
}
