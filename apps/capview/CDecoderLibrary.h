// The ARP decoder library, loaded at run time as the viewer loads its decoder plug-ins.
#pragma once

#include <cstddef>
#include <string>

#include "ArpDecoder.h"
#include "DecodedArp.h"

class CDecoderLibrary {
public:
    // Throws CCapviewError when the library does not load or lacks one of the two exports.
    explicit CDecoderLibrary(const std::string& path);
    ~CDecoderLibrary();
    CDecoderLibrary(const CDecoderLibrary&) = delete;
    CDecoderLibrary& operator=(const CDecoderLibrary&) = delete;

    // Decodes the ARP layer of a frame whose EtherType field at typeOffset announces it.
    DecodedArp Decode(const unsigned char* frame, std::size_t frameLength, std::size_t typeOffset) const;

private:
    void* Symbol(const char* name) const;

    void* m_handle;
    decltype(&Parse) m_parse;
    decltype(&ParseBriefing) m_parseBriefing;
};
