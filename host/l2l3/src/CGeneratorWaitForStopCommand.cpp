/*
 * Blocks the command until none of the listed generators is running, or fails it when the time-out
 * passes. It polls their state and yields to the task manager between polls, so each wait is
 * short.
 */
#include <l2l3/CGeneratorWaitForStopCommand.h>

#include <l2l3/CGenerator.h>

#include <framework/CClock.h>
#include <framework/CCommandErrorException.h>
#include <framework/CTaskManager.h>
#include <framework/HostClass.h>

#include <algorithm>

namespace zel::l2l3 {

framework::CScriptable* CGeneratorWaitForStopCommand::Create() { return new CGeneratorWaitForStopCommand; }

const framework::CMetaClass& CGeneratorWaitForStopCommand::GetMetaClassStatic() {
    using framework::HostProperty;
    static const framework::HostClass hostClass(
        CLASS_ID, "GeneratorWaitForStopCommand", CGeneratorCommand::GetMetaClassStatic(), &Create,
        {HostProperty::Single<std::uint32_t>(PROP_WAIT_TIMEOUT, "WaitTimeout", 60)});
    return hostClass.MetaClass();
}

const framework::CMetaClass& CGeneratorWaitForStopCommand::GetMetaClass() const { return GetMetaClassStatic(); }

namespace {

constexpr int kPollMs = 100;

// A generator deleted during the wait counts as stopped; otherwise its last state could hold the
// command until the time-out.
bool AnyRunning(const std::vector<CGenerator*>& generators) {
    return std::any_of(generators.begin(), generators.end(),
                       [](const CGenerator* g) { return !g->IsDeleted() && g->IsRunning(); });
}

}  // namespace

void CGeneratorWaitForStopCommand::DoRun() {
    const std::vector<CGenerator*> generators = GetGenerators();
    // The time-out is widened to 64 bits before it becomes milliseconds, so even the largest
    // 32-bit value does not wrap. The default of 60 gives 60000.
    const std::uint64_t deadline = framework::CClock::NowMs() + std::uint64_t{GetWaitTimeout()} * 1000;
    while (AnyRunning(generators) && framework::CClock::NowMs() < deadline) {
        const std::uint64_t left = deadline - framework::CClock::NowMs();
        // The last wait is cut to what remains: with 30 ms left it asks for 30, not 100.
        framework::CTaskManager::Instance().CtmYield(static_cast<int>(std::min<std::uint64_t>(left, kPollMs)));
    }
    // Asked again after the loop, so a generator that stopped during the last wait is no failure.
    // A time-out of 0 skips the loop and fails at once if one is running.
    if (AnyRunning(generators))
        throw framework::CCommandErrorException("Generator still running after the wait time-out of " +
                                                std::to_string(GetWaitTimeout()) + " seconds");
}

namespace {

[[maybe_unused]] const framework::CMetaClass& g_registeredCGeneratorWaitForStopCommand =
    CGeneratorWaitForStopCommand::GetMetaClassStatic();

}  // namespace

}  // namespace zel::l2l3
