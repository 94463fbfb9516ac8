// A test's view of a capture: every frame decoded, with its number, its time since the first frame and
// its length on the wire, and the fields of the frames a filter keeps as comma-separated lines.
#pragma once

#include "support/CDecodedFrame.h"

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace zel::testsupport {

using FrameFilter = std::function<bool(const CDecodedFrame&)>;

FrameFilter AnyFrame();
FrameFilter WithLayer(std::string layer);
FrameFilter WithField(std::string name, std::vector<std::string> values);

class CCaptureReader {
public:
    // Throws CCaptureFileError when the file is no Ethernet capture or is cut short.
    explicit CCaptureReader(const std::filesystem::path& capture);

    const std::vector<CDecodedFrame>& Frames() const { return m_frames; }
    // One line per kept frame: the fields named, an empty column where the frame has none.
    std::vector<std::string> Lines(const FrameFilter& filter, const std::vector<std::string>& fields) const;
    // The same lines, each ended by a newline.
    std::string Text(const FrameFilter& filter, const std::vector<std::string>& fields) const;

private:
    std::vector<CDecodedFrame> m_frames;
};

}  // namespace zel::testsupport
