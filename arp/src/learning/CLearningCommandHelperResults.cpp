#include "CLearningCommandHelper.h"

#include "LearningLog.h"
#include "PortGenerator.h"

#include <core/CPort.h>
#include <framework/LogLevel.h>
#include <framework/ScriptableCast.h>
#include <l2l3/CAnalyzerPortResults.h>
#include <l2l3/CGenerator.h>
#include <l2l3/CGeneratorConfig.h>

#include <cmath>
#include <cstdint>
#include <string>

namespace zel::arp {
namespace {

using framework::LOG_DEBUG;
using framework::LOG_WARN;
using l2l3::CAnalyzerPortResults;

// The largest relative difference of a measured value from the expected one that still passes.
constexpr double kLimit = 0.5;

// A side's warnings: a zero value, and a value beyond the limit, written around the limit.
struct Warnings {
    const char* zero;
    const char* beyondBefore;
    const char* beyondAfter;
};

// What a learning transmission is judged by in one kind of duration mode.
struct Quantity {
    std::uint64_t (CAnalyzerPortResults::*measured)() const;
    Warnings rx;
    Warnings tx;
    // A count of zero ends the whole check at once; a rate of zero leaves the other ports to be judged.
    bool zeroEndsCheck;
};

const Quantity kRates{&CAnalyzerPortResults::GetTotalFrameRate,
                      {"arp:GetResults: frameRate/rxFrameRate is zero on CONTINUOUS mode",
                       "arp:GetResults:  drLostPercent is greater ", " on CONTINUOUS mode"},
                      {"arp:GetResults: frameRate/txFrameRate is zero on CONTINUOUS mode",
                       "arp:GetResults: txFrameRate deviates ", " or more on CONTINUOUS mode"},
                      false};
const Quantity kCounts{&CAnalyzerPortResults::GetTotalFrameCount,
                       {"arp:GetResults: frameCount/rxFrameCount is zero on FRAMES/SECONDS mode",
                        "arp:GetResults: rxFrameCount deviates more than ", " on FRAMES/SECONDS mode"},
                       {"arp:GetResults: frameCount/txFrameCount is zero on FRAMES/SECONDS mode",
                        "arp:GetResults: txFrameCount deviates ", " or more on FRAMES/SECONDS mode"},
                       true};

enum class Finding { Within, Zero, Beyond };

// |m - e| / ((m + e) / 2), from the whole 64-bit counter.
double RelativeDifference(std::uint64_t measured, std::uint32_t expected) {
    const double m = static_cast<double>(measured);
    const double e = expected;
    return std::fabs(m - e) / ((m + e) / 2);
}

// Judges measured values against the one expected value of the generator's duration mode.
class Judge {
public:
    Judge(framework::BLLLogger* dev, const Quantity& quantity, std::uint32_t expected)
        : m_dev(dev), m_quantity(quantity), m_expected(expected) {}

    std::uint64_t Measured(const CAnalyzerPortResults& results) const { return (results.*m_quantity.measured)(); }
    bool ZeroEndsCheck() const { return m_quantity.zeroEndsCheck; }
    // A difference of exactly the limit passes on a receive port and fails on the transmit port.
    Finding OnRx(std::uint64_t measured) const { return Compare(measured, m_quantity.rx, true); }
    Finding OnTx(std::uint64_t measured) const { return Compare(measured, m_quantity.tx, false); }

private:
    Finding Compare(std::uint64_t measured, const Warnings& warnings, bool limitPasses) const {
        if (measured == 0 || m_expected == 0) {
            LogLearning(m_dev, LOG_WARN, Through::Error, warnings.zero, "\n");
            return Finding::Zero;
        }
        const double difference = RelativeDifference(measured, m_expected);
        if (difference < kLimit || (difference == kLimit && limitPasses)) return Finding::Within;
        LogLearning(m_dev, LOG_WARN, Through::Error, warnings.beyondBefore, kLimit, warnings.beyondAfter, "\n");
        return Finding::Beyond;
    }

    framework::BLLLogger* m_dev;
    const Quantity& m_quantity;
    std::uint32_t m_expected;
};

const CAnalyzerPortResults* AnalyzerResultsOf(const core::CPort* port) {
    return port ? framework::ScriptableCast<CAnalyzerPortResults>(port->GetObject(CAnalyzerPortResults::CLASS_ID))
                : nullptr;
}

}  // namespace

bool CLearningCommandHelper::GetResults(core::CPort* port, const HandleOrderedSet<core::CPort>& rxPorts, bool checkRx,
                                        bool checkTx, unsigned int expectedRate, unsigned int expectedCount) {
    LogLearning(GetDevLogger(), LOG_DEBUG, Through::Text, "GetResults from txPort and rxPort");
    const l2l3::CGenerator* generator = port ? FindPortGenerator(*port) : nullptr;
    ValidateNullObject(generator, "arp:Validate on GetResults: generator object is NULL", nullptr);
    const l2l3::CGeneratorConfig* config = generator->GetGeneratorConfig();
    ValidateNullObject(config, "arp:Validate on GetResults: generator config object is NULL", nullptr);
    const bool continuous = config->GetDurationMode() == l2l3::CGeneratorConfig::DURATION_CONTINUOUS;
    const Judge judge(GetDevLogger(), continuous ? kRates : kCounts, continuous ? expectedRate : expectedCount);
    const auto measuredOn = [&judge](const core::CPort* measuring, const std::string& missing) {
        const CAnalyzerPortResults* results = AnalyzerResultsOf(measuring);
        ValidateNullObject(results, missing, nullptr);
        return judge.Measured(*results);
    };

    bool verdict = true;
    if (checkRx) {
        for (const core::CPort* rxPort : rxPorts) {
            const Finding finding =
                judge.OnRx(measuredOn(rxPort, "arp:Validate on GetResults: rxAnalyzerPortResults object is NULL"));
            if (finding == Finding::Zero && judge.ZeroEndsCheck()) return false;
            verdict = verdict && finding == Finding::Within;
        }
    }
    if (!checkTx) return verdict;
    const Finding finding =
        judge.OnTx(measuredOn(port, "arp:Validate on GetResults: txAnalyzerPortResults object is NULL"));
    return finding == Finding::Within && verdict;
}

}  // namespace zel::arp
