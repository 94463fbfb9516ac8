// CPingHelper's two texts: the command line the chassis runs, and the reading of the program's output
// into the port's PingReport.
#include "CPingHelper.h"

#include "LogCall.h"
#include "model/CPingReport.h"

#include <core/CIpv4If.h>
#include <core/CIpv6If.h>
#include <framework/LogLevel.h>

#include <algorithm>
#include <cstdlib>
#include <limits>
#include <numeric>

namespace zel::arp {
namespace {

inline constexpr LoggerName kDevLog{"content.learning.PingHelper"};
constexpr LogTo<kDevLog> Dev;

// Picks the configured address if set, else the gateway, else the text of a default-constructed
// address, so the result is usable as text even when both are zero.
template <typename Address>
std::string FirstNonZero(const Address& custom, const Address& gateway) {
    return (custom.IsZero() ? gateway.IsZero() ? Address() : gateway : custom).ToString();
}

// The leading number of text (blanks and line feeds skipped), 0 without digits, held within int.
int ReadNumber(const std::string& text) {
    // strtoll saturates instead of wrapping, and the clamp then narrows to int: 3000000000 becomes
    // 2147483647.
    const long long value = std::strtoll(text.c_str(), nullptr, 10);
    return static_cast<int>(std::clamp<long long>(value, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
}

}  // namespace

const std::string CPingHelper::SPACE_STR = " ";
const std::string CPingHelper::NEWLINE_STR = "\n";
// The comma belongs to both markers, so they match the summary wording "3 packets transmitted, 2
// received," and not the bare words elsewhere in the output.
const std::string CPingHelper::PINGTX_STR = "packets transmitted,";
const std::string CPingHelper::PINGRX_STR = "received,";
int CPingHelper::m_count = 0;

// Builds one command for the first usable interface, IPv4 or an IPv6 one whose address is not
// link-local; later interfaces are not looked at. The command is cleared first, so an empty string
// tells the caller that there was no name or no usable interface. Only the first name is used.
void CPingHelper::GenerateCommandString(std::string& command, std::vector<std::string> names) {
    command.clear();
    if (names.empty()) {
        Dev(framework::LOG_WARN, "Could not generate command string: Interface name is missing", "\n");
        return;
    }
    for (const core::CNetworkInterface* interface : NetworkInterfaces()) {
        if (interface->IsTypeOf(core::CIpv4If::CLASS_ID)) {
            command = "ping ";
        } else if (const auto* ipv6 = dynamic_cast<const core::CIpv6If*>(interface);
                   ipv6 && !ipv6->GetAddress().IsLinkLocalAddr()) {
            command = "ping6 ";
        } else {
            continue;
        }
        AppendPingOptions(*interface, names.front(), command);
        return;
    }
}

// Appends to the program name, which already ends in a blank. With a frame count of 3, an interval
// of 1 and the name eth0 it adds "-c 3 -i 1 -I eth0 " and then the destination.
void CPingHelper::AppendPingOptions(const core::CNetworkInterface& interface, const std::string& name,
                                    std::string& command) {
    std::ostringstream options;
    options << "-c " << m_frameCount << " " << "-i " << m_interval << " " << "-I " << name << " "
            << GetDstAddress(interface);
    command += options.str();
}

// The interface's type selects which configured destination applies, so one settings object serves
// both address families. An interface of neither type yields the default IPv4 address text.
std::string CPingHelper::GetDstAddress(const core::CNetworkInterface& interface) const {
    if (const auto* ipv4 = dynamic_cast<const core::CIpv4If*>(&interface))
        return FirstNonZero(m_ipv4DstAddr, ipv4->GetGateway());
    if (const auto* ipv6 = dynamic_cast<const core::CIpv6If*>(&interface))
        return FirstNonZero(m_ipv6DstAddr, ipv6->GetGateway());
    return common::CIpAddress().ToString();
}

// The source is the interface's own address; no configured value takes part.
std::string CPingHelper::GetSrcAddress(const core::CNetworkInterface& interface) const {
    if (const auto* ipv4 = dynamic_cast<const core::CIpv4If*>(&interface)) return ipv4->GetAddress().ToString();
    if (const auto* ipv6 = dynamic_cast<const core::CIpv6If*>(&interface)) return ipv6->GetAddress().ToString();
    return common::CIpAddress().ToString();
}

// Null without a port. The callers put the result through dynamic_cast, which turns null into
// null, so one check there covers a missing port and a missing report.
framework::CScriptable* CPingHelper::PingReport() const {
    return m_port ? m_port->GetObject(CPingReport::CLASS_ID) : nullptr;
}

void CPingHelper::UpdateOutput(const std::string& text) {
    if (auto* report = dynamic_cast<CPingReport*>(PingReport())) report->SetPingResult(text);
}

// Appends the number before each occurrence of marker, in text order. In "3 packets transmitted, 2
// received," the marker "received," is found at 25; the scan starts at 23, on the 2, and stops at
// the blank at 22, so " 2 " is read as 2.
void CPingHelper::FindCounts(const std::string& text, const std::string& marker, std::vector<int>& counts) {
    // An empty marker must be refused: it matches everywhere and would never move the search
    // forward, so the loop would not end.
    if (text.size() <= 1 || marker.empty()) return;
    for (std::size_t found = text.find(marker); found != std::string::npos; found = text.find(marker, found + marker.size())) {
        // The number written just before the marker, behind one blank; never before the text's start.
        std::size_t start = found >= 2 ? found - 2 : 0;
        while (start > 0 && text.compare(start, 1, SPACE_STR) != 0 && text.compare(start, 1, NEWLINE_STR) != 0) --start;
        counts.push_back(ReadNumber(text.substr(start, found - start)));
    }
}

// Recounts from the whole of m_output and sets the totals instead of adding to them, so a repeated
// call on the same output gives the same figures. Several summaries are summed: 3 and 2
// transmitted make 5 attempted.
void CPingHelper::UpdatePingReportCounters() {
    auto* report = dynamic_cast<CPingReport*>(PingReport());
    if (!report) return;
    const auto sum = [this](const std::string& marker) {
        std::vector<int> counts;
        FindCounts(m_output, marker, counts);
        // The 0LL start value makes the sum 64 bits wide, so adding several large int counts does
        // not overflow before the cast.
        return static_cast<std::uint32_t>(std::accumulate(counts.begin(), counts.end(), 0LL));
    };
    report->SetAttemptedPingCount(sum(PINGTX_STR));
    report->SetSuccessfulPingCount(sum(PINGRX_STR));
    const std::uint32_t attempted = report->GetAttemptedPingCount();
    const std::uint32_t successful = report->GetSuccessfulPingCount();
    // The subtraction is unsigned, so it is guarded: 5 attempted and 3 successful give 2 failed,
    // while 2 and 3 give 0 instead of wrapping to 4294967295.
    report->SetFailedPingCount(attempted > successful ? attempted - successful : 0);
}

}  // namespace zel::arp
