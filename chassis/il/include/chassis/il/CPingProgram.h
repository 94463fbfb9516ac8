// One run of the port's ping or ping6: sends an ICMP or ICMPv6 echo request from the named interface to
// the destination every interval on the port's clock, matches the replies by identifier and sequence,
// and writes its output line by line as a Linux ping does, ending with the statistics. Exit code 0
// when a reply came, 1 when none did; a refused command line or interface writes the refusal and exits
// with its code (CPingCommandLine).
//
// It sends to the Ethernet broadcast address: the port's tools keep no neighbour cache, and the device
// under test answers echo by IP address. After the last request it waits for the outstanding replies,
// 10 s when none has come at all, else twice the longest round trip but at least one interval.
// Not thread-safe.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "chassis/frames/CFrame.h"
#include "chassis/il/CPingCommandLine.h"
#include "chassis/il/CPortInterfaces.h"
#include "chassis/il/IFrameWire.h"

namespace zel::chassis {

class CPingProgram {
public:
    using Output = std::function<void(const std::string& line)>;

    static constexpr std::uint32_t DATA_BYTES = 56;
    static constexpr std::uint64_t LINGER_WITHOUT_REPLY_MS = 10000;

    // The interfaces are looked up at once; output receives each line with its line feed.
    CPingProgram(const std::string& commandLine, const CPortInterfaces& interfaces, std::uint16_t identifier,
                 std::uint64_t nowMs, Output output);

    std::optional<std::uint64_t> NextEventMs() const;
    void Advance(std::uint64_t nowMs, IFrameWire& wire);
    // True when the frame is a reply to this run (taken, even if late or repeated).
    bool Receive(const CFrame& frame, std::uint64_t nowMs);
    // Ends the run as an interrupt does: the statistics, then the exit code.
    void Stop();
    std::optional<std::int32_t> ExitCode() const noexcept { return m_exitCode; }

private:
    std::optional<CommandRefusal> Prepare(const std::string& commandLine, const CPortInterfaces& interfaces);
    void SendNext(std::uint64_t nowMs, IFrameWire& wire);
    std::string Header() const;
    std::vector<std::uint8_t> Request(std::uint16_t sequence) const;
    std::optional<std::uint16_t> ReplySequence(const CFrame& frame) const;
    bool AllSent() const noexcept { return m_options.count != 0 && m_sent >= m_options.count; }
    void Refuse();
    void Finish();
    void Print(const std::string& text) const;

    Output m_output;
    std::uint16_t m_identifier;
    std::uint64_t m_startMs;
    std::optional<CommandRefusal> m_refusal;
    PingOptions m_options;
    NamedInterface m_interface;
    AnyIpAddress m_destination;
    std::uint32_t m_sent = 0;
    std::uint64_t m_nextSendMs;
    std::uint64_t m_lastSendMs = 0;
    std::uint64_t m_lastActivityMs;
    std::map<std::uint16_t, std::uint64_t> m_outstanding;
    std::vector<std::uint64_t> m_roundTripsMs;
    // The longest of them, kept as replies come: the linger after the last request follows it.
    std::uint64_t m_longestTripMs = 0;
    std::optional<std::int32_t> m_exitCode;
};

}  // namespace zel::chassis
