/*
 * Turns a capture file into decoded frames and gives chosen fields of chosen frames as text. The
 * constructor decodes each record and adds frame.number, frame.time and frame.len, which come from
 * the capture and not from the frame's bytes. Lines then runs a filter over the stored frames and
 * joins the fields asked for, and Text joins those lines.
 */
#include "support/CCaptureReader.h"

#include "support/CCaptureFile.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>

namespace zel::testsupport {
namespace {

// Seconds with nanoseconds, e.g. "0.100000000".
std::string Seconds(std::int64_t ns) {
    std::array<char, 32> text{};
    // The sign is written apart from the number, because a whole part of 0 can't carry it: -6
    // gives "-0.000000006".
    const long long magnitude = std::llabs(ns);
    std::snprintf(text.data(), text.size(), "%s%lld.%09lld", ns < 0 ? "-" : "", magnitude / 1'000'000'000,
                  magnitude % 1'000'000'000);
    return text.data();
}

}  // namespace

FrameFilter AnyFrame() {
    return [](const CDecodedFrame&) { return true; };
}

FrameFilter WithLayer(std::string layer) {
    return [layer = std::move(layer)](const CDecodedFrame& frame) { return frame.Has(layer); };
}

FrameFilter WithField(std::string name, std::vector<std::string> values) {
    return [name = std::move(name), values = std::move(values)](const CDecodedFrame& frame) {
        // Field returns an empty string for a missing field too, so contains is needed to keep
        // such frames from matching an empty value.
        return frame.fields.contains(name) && std::ranges::find(values, frame.Field(name)) != values.end();
    };
}

CCaptureReader::CCaptureReader(const std::filesystem::path& capture) {
    const CCaptureFile file = CCaptureFile::Read(capture);
    for (const CCaptureFile::Record& record : file.Records()) {
        CDecodedFrame frame = CDecodedFrame::Decode(record.bytes);
        frame.fields["frame.number"] = std::to_string(m_frames.size() + 1);
        // Relative to the first record in the file, not the earliest, so a later record with an
        // older time gets a negative value.
        frame.fields["frame.time"] = Seconds(record.timeNs - file.Records().front().timeNs);
        frame.fields["frame.len"] = std::to_string(record.originalLength);
        m_frames.push_back(std::move(frame));
    }
}

std::vector<std::string> CCaptureReader::Lines(const FrameFilter& filter, const std::vector<std::string>& fields) const {
    std::vector<std::string> lines;
    for (const CDecodedFrame& frame : m_frames) {
        if (!filter(frame)) continue;
        std::string line;
        // The address, not the text, tells the first column from the rest, so a field named twice
        // still gets its comma.
        for (const std::string& field : fields) line += (&field == &fields.front() ? "" : ",") + frame.Field(field);
        lines.push_back(line);
    }
    return lines;
}

std::string CCaptureReader::Text(const FrameFilter& filter, const std::vector<std::string>& fields) const {
    std::string text;
    for (const std::string& line : Lines(filter, fields)) text += line + "\n";
    return text;
}

}  // namespace zel::testsupport
