/*
 * Plays a ping run against a clock supplied by the caller, sending echo requests on a wire and
 * printing what ping would print. Construction settles the command into either a refusal or a
 * destination and interface, without printing anything. Advance then performs whatever NextEventMs
 * says is due: the refusal, the next request or the closing statistics. Receive matches replies to
 * the outstanding requests, and the round trips it records decide how long the run lingers and how
 * it exits. Once the exit code is set, by Advance or by Stop, nothing more is sent, accepted or
 * printed.
 */
#include "chassis/il/CPingProgram.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <numeric>

#include "chassis/frames/CFrameError.h"

namespace zel::chassis {
namespace {

// Requests go to this hardware address whatever the destination, so no address resolution has to
// come before the first one.
const common::CMacAddress BROADCAST(common::CMacAddress::Bytes_t{0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF});
constexpr std::uint8_t HOP_LIMIT = 64;
constexpr std::uint32_t ICMP_HEADER_BYTES = 8;
constexpr std::uint32_t IPV4_HEADER_BYTES = 20;
constexpr std::uint64_t US_PER_MS = 1000;

std::optional<AnyIpAddress> ParseAddress(const std::string& text, bool ipv6) {
    if (ipv6) {
        if (auto address = common::CIpv6Address::TryParse(text)) return AnyIpAddress(*address);
    } else if (auto address = common::CIpAddress::TryParse(text)) {
        return AnyIpAddress(*address);
    }
    return std::nullopt;
}

std::string Formatted(const char* format, auto... values) {
    char text[64];
    std::snprintf(text, sizeof text, format, values...);
    return text;
}

// A round trip as ping writes it: fewer decimals the longer it is.
std::string TripTime(std::uint64_t us) {
    // The limits sit half a last digit below 100 and 10 ms, so a value that rounds up to the limit
    // already takes the shorter form: 99950 us prints as "100", 12000 us as "12.0" and 5000 us as
    // "5.00".
    if (us >= 100000 - 50) return Formatted("%llu", static_cast<unsigned long long>((us + 500) / 1000));
    if (us >= 10000 - 5) return Formatted("%.1f", static_cast<double>(us) / 1000);
    if (us >= 1000) return Formatted("%.2f", static_cast<double>(us) / 1000);
    return Formatted("%.3f", static_cast<double>(us) / 1000);
}

std::string Milliseconds(double us) { return Formatted("%.3f", us / 1000); }

// Needs at least one trip, since it divides by the count and dereferences the smallest element.
// mdev is the square root of the mean square less the squared mean: trips of 1 and 3 ms give
// 1.000/2.000/3.000/1.000. The max with 0 keeps a rounding error from reaching sqrt as a negative
// number.
std::string RoundTripLine(const std::vector<std::uint64_t>& tripsMs) {
    std::vector<double> us;
    for (const std::uint64_t ms : tripsMs) us.push_back(static_cast<double>(ms * US_PER_MS));
    const double count = static_cast<double>(us.size());
    const double mean = std::accumulate(us.begin(), us.end(), 0.0) / count;
    const double squares = std::inner_product(us.begin(), us.end(), us.begin(), 0.0) / count;
    const double mdev = std::sqrt(std::max(0.0, squares - mean * mean));
    return "rtt min/avg/max/mdev = " + Milliseconds(*std::min_element(us.begin(), us.end())) + "/" +
           Milliseconds(mean) + "/" + Milliseconds(*std::max_element(us.begin(), us.end())) + "/" +
           Milliseconds(mdev) + " ms\n";
}

}  // namespace

CPingProgram::CPingProgram(const std::string& commandLine, const CPortInterfaces& interfaces, std::uint16_t identifier,
                           std::uint64_t nowMs, Output output)
    : m_output(std::move(output)),
      m_identifier(identifier),
      m_startMs(nowMs),
      m_nextSendMs(nowMs),
      m_lastActivityMs(nowMs) {
    m_refusal = Prepare(commandLine, interfaces);
}

std::optional<CommandRefusal> CPingProgram::Prepare(const std::string& commandLine, const CPortInterfaces& interfaces) {
    auto parsed = CPingCommandLine::Parse(commandLine);
    if (auto* refusal = std::get_if<CommandRefusal>(&parsed)) {
        return *refusal;
    }
    m_options = std::get<PingOptions>(parsed);
    const std::string program = m_options.ipv6 ? "ping6" : "ping";
    const auto refused = [&program](const std::string& message) {
        return CommandRefusal{CPingCommandLine::EXIT_USAGE, program + ": " + message + "\n"};
    };
    const std::optional<AnyIpAddress> destination = ParseAddress(m_options.destination, m_options.ipv6);
    if (!destination) {
        // The text is parsed again as the other family only to choose the message; host names are
        // not resolved.
        return refused(m_options.destination + (ParseAddress(m_options.destination, !m_options.ipv6)
                                                    ? ": Address family for hostname not supported"
                                                    : ": Name or service not known"));
    }
    m_destination = *destination;
    const std::optional<NamedInterface> named = interfaces.Find(m_options.interfaceName);
    if (!named) {
        return refused("SO_BINDTODEVICE " + m_options.interfaceName + ": No such device");
    }
    if (IsIpv6(named->address) != m_options.ipv6) {
        return refused("connect: Network is unreachable");
    }
    m_interface = *named;
    return std::nullopt;
}

// The order of the checks is the order of the run's phases. With nothing outstanding the run ends
// at its last activity. Otherwise it waits from the last request: a fixed time if no reply ever
// came, else the largest of twice the longest trip, the interval and 1 ms. A longest trip of 700
// ms at an interval of 1000 ms waits 1400 ms.
std::optional<std::uint64_t> CPingProgram::NextEventMs() const {
    if (m_exitCode) return std::nullopt;
    if (m_refusal) return m_startMs;
    if (!AllSent()) return m_nextSendMs;
    if (m_outstanding.empty()) return m_lastActivityMs;
    if (m_roundTripsMs.empty()) return m_lastSendMs + LINGER_WITHOUT_REPLY_MS;
    const std::uint64_t linger = std::max<std::uint64_t>({2 * m_longestTripMs, m_options.intervalMs, 1});
    return m_lastSendMs + linger;
}

void CPingProgram::Advance(std::uint64_t nowMs, IFrameWire& wire) {
    // Each request gets its own due time, not the time of the call: starting at 0 with an interval
    // of 1000 ms, a first call at 2500 sends requests stamped 0, 1000 and 2000. The loop ends
    // because a send moves the next one at least 1 ms on, and the other two branches set the exit
    // code.
    for (auto next = NextEventMs(); next && *next <= nowMs; next = NextEventMs()) {
        if (m_refusal) {
            Refuse();
        } else if (!AllSent()) {
            SendNext(*next, wire);
        } else {
            Finish();
        }
    }
}

void CPingProgram::SendNext(std::uint64_t nowMs, IFrameWire& wire) {
    if (m_sent == 0) {
        Print(Header());
    }
    // Numbering starts at 1 and is cut to 16 bits, so the 65536th request carries 0.
    const auto sequence = static_cast<std::uint16_t>(++m_sent);
    m_outstanding[sequence] = nowMs;
    m_lastSendMs = nowMs;
    m_lastActivityMs = std::max(m_lastActivityMs, nowMs);
    // An interval of 0 floods: one request per millisecond, the clock's grain.
    m_nextSendMs = nowMs + std::max<std::uint64_t>(m_options.intervalMs, 1);
    // Comes last, so that a reply delivered from within Transmit would already find its request
    // outstanding.
    wire.Transmit(nowMs, Request(sequence));
}

std::string CPingProgram::Header() const {
    const std::string destination = ToString(m_destination);
    const std::string from = " from " + ToString(m_interface.address) + " " + m_options.interfaceName + ": ";
    if (m_options.ipv6) {
        return "PING " + destination + "(" + destination + ")" + from + std::to_string(DATA_BYTES) + " data bytes\n";
    }
    return "PING " + destination + " (" + destination + ")" + from + std::to_string(DATA_BYTES) + "(" +
           std::to_string(DATA_BYTES + ICMP_HEADER_BYTES + IPV4_HEADER_BYTES) + ") bytes of data.\n";
}

std::vector<std::uint8_t> CPingProgram::Request(std::uint16_t sequence) const {
    std::vector<std::uint8_t> data(DATA_BYTES);
    std::iota(data.begin(), data.end(), std::uint8_t{0});
    const std::uint8_t type = m_options.ipv6 ? CIcmpEcho::V6_REQUEST : CIcmpEcho::V4_REQUEST;
    const CIcmpEcho echo{type, 0, m_identifier, sequence, std::move(data)};
    std::variant<CArpPacket, CIpv4Packet, CIpv6Packet> packet;
    if (m_options.ipv6) {
        std::vector<std::uint8_t> message;
        echo.Serialize(message);
        packet = CIpv6Packet::Icmpv6(std::get<common::CIpv6Address>(m_interface.address),
                                     std::get<common::CIpv6Address>(m_destination), HOP_LIMIT, std::move(message));
    } else {
        packet = CIpv4Packet{0, sequence, HOP_LIMIT, std::get<common::CIpAddress>(m_interface.address),
                             std::get<common::CIpAddress>(m_destination), echo};
    }
    return CFrame::Of(BROADCAST, m_interface.stack.mac, m_interface.stack.vlans, std::move(packet)).Serialize();
}

// Gives the sequence number only for an echo reply of this run's family, from its destination and
// with its identifier. The ICMPv6 type is checked before the payload is parsed, and a payload that
// fails to parse counts as no reply.
std::optional<std::uint16_t> CPingProgram::ReplySequence(const CFrame& frame) const {
    std::optional<CIcmpEcho> echo;
    const CIpv4Packet* ipv4 = m_options.ipv6 ? nullptr : frame.Ipv4();
    const CIpv6Packet* ipv6 = m_options.ipv6 ? frame.Ipv6() : nullptr;
    if (ipv4 && AnyIpAddress(ipv4->source) == m_destination) {
        echo = ipv4->icmp;
    } else if (ipv6 && AnyIpAddress(ipv6->source) == m_destination && ipv6->Icmpv6Type() == CIcmpEcho::V6_REPLY) {
        try {
            echo = CIcmpEcho::Deserialize(ipv6->payload);
        } catch (const CFrameError&) {
            return std::nullopt;
        }
    }
    if (!echo || echo->IsRequest() || echo->identifier != m_identifier) {
        return std::nullopt;
    }
    return echo->sequence;
}

// True means the frame answers this ping, even when its request is no longer outstanding; such a
// duplicate is neither printed nor counted.
bool CPingProgram::Receive(const CFrame& frame, std::uint64_t nowMs) {
    const std::optional<std::uint16_t> sequence = m_exitCode || m_refusal ? std::nullopt : ReplySequence(frame);
    if (!sequence) {
        return false;
    }
    const auto sent = m_outstanding.find(*sequence);
    if (sent == m_outstanding.end()) {
        return true;
    }
    // The subtraction is unsigned, so nowMs must not lie before the time the request was sent.
    const std::uint64_t tripMs = nowMs - sent->second;
    m_outstanding.erase(sent);
    m_roundTripsMs.push_back(tripMs);
    m_longestTripMs = std::max(m_longestTripMs, tripMs);
    m_lastActivityMs = std::max(m_lastActivityMs, nowMs);
    const std::uint8_t ttl = frame.Ipv4() ? frame.Ipv4()->ttl : frame.Ipv6()->hopLimit;
    Print(std::to_string(DATA_BYTES + ICMP_HEADER_BYTES) + " bytes from " + ToString(m_destination) +
          ": icmp_seq=" + std::to_string(*sequence) + " ttl=" + std::to_string(ttl) +
          " time=" + TripTime(tripMs * US_PER_MS) + " ms\n");
    return true;
}

void CPingProgram::Stop() {
    if (m_exitCode) {
        return;
    }
    if (m_refusal) {
        Refuse();
    } else {
        Finish();
    }
}

void CPingProgram::Refuse() {
    Print(m_refusal->output);
    m_exitCode = m_refusal->exitCode;
}

void CPingProgram::Finish() {
    const std::size_t received = m_roundTripsMs.size();
    // Stop can arrive before the first request, and the zero case avoids dividing by 0 then.
    // Losing 1 of 3 prints as 33.3333%.
    const double loss = m_sent == 0 ? 0.0 : static_cast<double>(m_sent - received) * 100.0 / m_sent;
    Print("\n");
    Print("--- " + ToString(m_destination) + " ping statistics ---\n");
    Print(std::to_string(m_sent) + " packets transmitted, " + std::to_string(received) + " received, " +
          Formatted("%g", loss) + "% packet loss, time " + std::to_string(m_lastActivityMs - m_startMs) + "ms\n");
    if (received > 0) {
        Print(RoundTripLine(m_roundTripsMs));
    }
    m_exitCode = received > 0 ? 0 : 1;
}

// Hands the output over one line at a time, each with its newline; a last piece without one goes
// out as it is. "a\nb" becomes "a\n" and "b". Empty text never enters the loop, which also keeps
// size() - 1 from wrapping.
void CPingProgram::Print(const std::string& text) const {
    for (std::size_t from = 0; from < text.size();) {
        const std::size_t end = std::min(text.find('\n', from), text.size() - 1) + 1;
        m_output(text.substr(from, end - from));
        from = end;
    }
}

}  // namespace zel::chassis
