// l2l3::CGeneratorConfig ("GeneratorConfig"): how a port's generator sends, the generator's child.
//
// DurationMode: CONTINUOUS runs until stopped, BURSTS sends Duration bursts of BurstSize frames per
// stream, SECONDS runs for Duration seconds. SchedulingMode and LoadUnit say how FixedLoad is read
// (LoadUnit FRAMES_PER_SECOND: frames per second). StartDelay is the time from the start to the first
// frame, in milliseconds; a delay given in seconds that does not fit is clamped to the largest.
#pragma once

#include <framework/CScriptable.h>

#include <cstdint>

namespace zel::l2l3 {

class CGeneratorConfig : public framework::CScriptable {
public:
    static constexpr framework::ClassId CLASS_ID = 0x0400B000;
    static constexpr framework::PropId PROP_DURATION_MODE = 0x0400B001;
    static constexpr framework::PropId PROP_SCHEDULING_MODE = 0x0400B002;
    static constexpr framework::PropId PROP_LOAD_UNIT = 0x0400B003;
    static constexpr framework::PropId PROP_BURST_SIZE = 0x0400B004;
    static constexpr framework::PropId PROP_START_DELAY = 0x0400B005;

    static constexpr std::uint8_t DURATION_CONTINUOUS = 0;
    static constexpr std::uint8_t DURATION_BURSTS = 1;
    static constexpr std::uint8_t DURATION_SECONDS = 2;
    static constexpr std::uint8_t SCHEDULING_PORT_BASED = 0;
    static constexpr std::uint8_t SCHEDULING_RATE_BASED = 1;
    static constexpr std::uint8_t LOAD_PERCENT_LINE_RATE = 0;
    static constexpr std::uint8_t LOAD_FRAMES_PER_SECOND = 1;

    static const framework::CMetaClass& GetMetaClassStatic();
    const framework::CMetaClass& GetMetaClass() const override;

    std::uint8_t GetDurationMode() const { return GetU8(PROP_DURATION_MODE); }
    void SetDurationMode(std::uint8_t mode) { Set(PROP_DURATION_MODE, mode); }
    double GetDuration() const { return m_duration; }
    // CZelRunTimeError, nothing changed, for a negative or non-finite value; so for SetFixedLoad.
    void SetDuration(double duration);
    std::uint8_t GetSchedulingMode() const { return GetU8(PROP_SCHEDULING_MODE); }
    void SetSchedulingMode(std::uint8_t mode) { Set(PROP_SCHEDULING_MODE, mode); }
    std::uint8_t GetLoadUnit() const { return GetU8(PROP_LOAD_UNIT); }
    void SetLoadUnit(std::uint8_t unit) { Set(PROP_LOAD_UNIT, unit); }
    double GetFixedLoad() const { return m_fixedLoad; }
    void SetFixedLoad(double load);
    std::uint32_t GetBurstSize() const { return GetU32(PROP_BURST_SIZE); }
    void SetBurstSize(std::uint32_t size) { Set(PROP_BURST_SIZE, size); }
    std::uint32_t GetStartDelay() const { return GetU32(PROP_START_DELAY); }
    void SetStartDelay(std::uint32_t milliseconds) { Set(PROP_START_DELAY, milliseconds); }
    void SetStartDelaySeconds(std::uint32_t seconds);

protected:
    CGeneratorConfig() = default;

private:
    static framework::CScriptable* Create();
    static double CheckedAmount(double value, const char* what);

    double m_duration = 30.0;
    double m_fixedLoad = 10.0;
};

}  // namespace zel::l2l3
