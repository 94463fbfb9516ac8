/*
 * Holds how a generator sends: duration, scheduling, load, burst size and start delay. Modes and
 * counts are framework properties with defaults, while duration and fixed load are plain members
 * whose setters check them first.
 */
#include <l2l3/CGeneratorConfig.h>

#include <framework/CZelRunTimeError.h>
#include <framework/HostClass.h>

#include <cmath>
#include <limits>

namespace zel::l2l3 {

framework::CScriptable* CGeneratorConfig::Create() { return new CGeneratorConfig; }

const framework::CMetaClass& CGeneratorConfig::GetMetaClassStatic() {
    using framework::HostProperty;
    static const framework::HostClass hostClass(
        CLASS_ID, "GeneratorConfig", CScriptable::GetMetaClassStatic(), &Create,
        {HostProperty::Single<std::uint8_t>(PROP_DURATION_MODE, "DurationMode", DURATION_CONTINUOUS),
         HostProperty::Single<std::uint8_t>(PROP_SCHEDULING_MODE, "SchedulingMode", SCHEDULING_PORT_BASED),
         HostProperty::Single<std::uint8_t>(PROP_LOAD_UNIT, "LoadUnit", LOAD_PERCENT_LINE_RATE),
         HostProperty::Single<std::uint32_t>(PROP_BURST_SIZE, "BurstSize", 1),
         HostProperty::Single<std::uint32_t>(PROP_START_DELAY, "StartDelay", 0)});
    return hostClass.MetaClass();
}

const framework::CMetaClass& CGeneratorConfig::GetMetaClass() const { return GetMetaClassStatic(); }

// Zero passes; a negative value, an infinity or NaN throws before the caller's assignment, so the
// member keeps its old value. The name passed in only serves the message.
double CGeneratorConfig::CheckedAmount(double value, const char* what) {
    if (!std::isfinite(value) || value < 0)
        throw framework::CZelRunTimeError(std::string(what) + " " + std::to_string(value) + " is not an amount");
    return value;
}

void CGeneratorConfig::SetDuration(double duration) { m_duration = CheckedAmount(duration, "Duration"); }

void CGeneratorConfig::SetFixedLoad(double load) { m_fixedLoad = CheckedAmount(load, "FixedLoad"); }

void CGeneratorConfig::SetStartDelaySeconds(std::uint32_t seconds) {
    constexpr std::uint32_t most = std::numeric_limits<std::uint32_t>::max();
    // Dividing the limit first keeps the multiplication from wrapping. 5 seconds gives 5000;
    // 4294967 is the largest value still multiplied, giving 4294967000, and 4294968 or more gives
    // the 32-bit maximum.
    SetStartDelay(seconds > most / 1000 ? most : seconds * 1000);
}

namespace {

[[maybe_unused]] const framework::CMetaClass& g_registeredCGeneratorConfig = CGeneratorConfig::GetMetaClassStatic();

}  // namespace

}  // namespace zel::l2l3
