/*
 * Takes a command through its states, either at once or later as a task of the task manager.
 * Execute refuses a command that is not idle; RunAndRelease then calls Run, which sets the state
 * around the hook and DoRun, and afterwards marks the command deleted if AutoDestroy is set. A
 * failure is recorded in the state and thrown on.
 */
#include <framework/CCommand.h>

#include <framework/CSafePoint.h>
#include <framework/CTaskManager.h>
#include <framework/CZelRunTimeError.h>
#include <framework/HostClass.h>

#include <utility>

namespace zel::framework {
namespace {

// One hook shared by all commands, empty until set. Being local to the function, it exists even
// when it is first asked for during static initialisation.
CCommand::BeforeRunHook& Hook() {
    static CCommand::BeforeRunHook hook;
    return hook;
}

}  // namespace

// A queued run keeps only a weak reference to this cell, by which it can tell that the command is
// gone.
CCommand::CCommand() : m_self(std::make_shared<CCommand*>(this)) {}

CCommand::~CCommand() = default;

const CMetaClass& CCommand::GetMetaClassStatic() {
    static const HostClass hostClass(CLASS_ID, "Command", CScriptable::GetMetaClassStatic(), nullptr,
                                     {HostProperty::Single<std::uint8_t>(PROP_STATE, "State", COMMAND_STATE_INIT),
                                      HostProperty::Single<std::string>(PROP_STATUS, "Status", ""),
                                      HostProperty::Single<bool>(PROP_PROGRESS_CANCELLED, "ProgressCancelled", false),
                                      HostProperty::Single<bool>(PROP_AUTO_DESTROY, "AutoDestroy", false)});
    return hostClass.MetaClass();
}

const CMetaClass& CCommand::GetMetaClass() const { return GetMetaClassStatic(); }

CCommand::BeforeRunHook CCommand::SetBeforeRunHook(BeforeRunHook hook) {
    return std::exchange(Hook(), std::move(hook));
}

bool CCommand::Validate(CBaseValidationContext&) { return true; }

// The action is a verb for the message. A completed or failed command passes, so it can be
// executed again without a Reset.
void CCommand::CheckIdle(const char* action) const {
    if (IsDeleted()) throw CZelRunTimeError(std::string("Cannot ") + action + " the deleted command " + GetName());
    const std::uint8_t state = GetState();
    if (state == COMMAND_STATE_RUNNING || state == COMMAND_STATE_QUEUED)
        throw CZelRunTimeError(std::string("Cannot ") + action + " the command " + GetName() +
                               " while it is running or queued");
}

// The base state is back at its initial values before DoReset runs, and DoReset's answer is the
// result. AutoDestroy is left as it was.
bool CCommand::Reset() {
    CheckIdle("reset");
    SetState(COMMAND_STATE_INIT);
    SetStatus("");
    SetProgressCancelled(false);
    return DoReset();
}

void CCommand::Execute(bool background) {
    CheckIdle("execute");
    if (!background) {
        RunAndRelease();
        return;
    }
    // Set before scheduling, so that a second Execute or a Reset is refused while the task waits.
    SetState(COMMAND_STATE_QUEUED);
    // The command may be destroyed or marked deleted before its turn comes; in both cases the task
    // does nothing.
    CTaskManager::Instance().Schedule(0, [self = std::weak_ptr<CCommand*>(m_self)] {
        const auto command = self.lock();
        if (command && !(*command)->IsDeleted()) (*command)->RunAndRelease();
    });
}

// The release happens on both ways out, after Run has set the final state. AutoDestroy is read
// only then, so DoRun can still change it.
void CCommand::RunAndRelease() {
    try {
        Run();
    } catch (...) {
        ReleaseIfAutoDestroy();
        throw;
    }
    ReleaseIfAutoDestroy();
}

void CCommand::ReleaseIfAutoDestroy() {
    if (GetAutoDestroy()) MarkDelete(true, true);
}

void CCommand::Run() {
    const CSafePoint safePoint;
    SetState(COMMAND_STATE_RUNNING);
    try {
        // The hook is copied, so it may replace itself through SetBeforeRunHook while it runs. It
        // is called inside the try: a hook that throws keeps DoRun from starting and fails the
        // command.
        if (const BeforeRunHook hook = Hook()) hook(*this);
        DoRun();
    } catch (...) {
        SetState(COMMAND_STATE_FAILED);
        throw;
    }
    SetState(COMMAND_STATE_COMPLETED);
}

namespace {

// Host classes are known to the metaclass manager from the moment their library is loaded.
[[maybe_unused]] const CMetaClass& g_registeredCCommand = CCommand::GetMetaClassStatic();

}  // namespace

}  // namespace zel::framework
