// framework::CCommand ("Command"): the base of every command, host and plug-in.
//
// A command is a scriptable whose run is DoRun. Execute(false) runs it to its end inside the call, in a
// CSafePoint scope, and lets its exception pass to the caller; Execute(true) queues it and returns, and
// the next pump of CTaskManager runs it (an exception is then logged by the pump). The command's state
// (EnumState), status text and progress-cancel flag are properties. With auto-destroy set, the command
// is marked deleted once its run has ended, so it stays readable until the safe point after Execute
// returned; marking it deleted again is harmless. A hook installed by a library above (the apply of the
// configuration to the IL, for commands that ask for it) runs before every DoRun. Leaves out command
// sequences, undo, progress values and the host's separate runnable object.
#pragma once

#include <framework/CBaseValidationContext.h>
#include <framework/CScriptable.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace zel::framework {

class CCommand : public CScriptable {
public:
    static constexpr ClassId CLASS_ID = 0x00004000;
    static constexpr PropId PROP_STATE = 0x00004001;
    static constexpr PropId PROP_STATUS = 0x00004002;
    static constexpr PropId PROP_PROGRESS_CANCELLED = 0x00004003;
    static constexpr PropId PROP_AUTO_DESTROY = 0x00004004;

    enum EnumState : std::uint8_t {
        COMMAND_STATE_INIT = 0,
        COMMAND_STATE_QUEUED = 1,
        COMMAND_STATE_RUNNING = 2,
        COMMAND_STATE_COMPLETED = 3,
        COMMAND_STATE_FAILED = 4,
    };

    using BeforeRunHook = std::function<void(CCommand&)>;

    static const CMetaClass& GetMetaClassStatic();
    const CMetaClass& GetMetaClass() const override;

    ~CCommand() override;

    // CZelRunTimeError, nothing run, for a deleted command or one that is running or queued.
    void Execute(bool background = false);
    // Back to the state of a new command (state INIT, no status, not cancelled), then DoReset.
    // CZelRunTimeError while the command runs or is queued.
    bool Reset();

    virtual bool Validate(CBaseValidationContext& context);
    virtual bool DoReset() { return true; }

    std::uint8_t GetState() const { return GetU8(PROP_STATE); }
    std::string GetStatus() const { return GetString(PROP_STATUS); }
    void SetStatus(const std::string& status) { Set(PROP_STATUS, status); }
    bool GetAutoDestroy() const { return GetBool(PROP_AUTO_DESTROY); }
    void SetAutoDestroy(bool autoDestroy) { Set(PROP_AUTO_DESTROY, autoDestroy); }
    // Asked for by whoever wants the run to stop; the run reads it and decides.
    bool GetProgressCancelled() const { return GetBool(PROP_PROGRESS_CANCELLED); }
    void SetProgressCancelled(bool cancelled) { Set(PROP_PROGRESS_CANCELLED, cancelled); }

    // Returns the hook installed before; an empty hook removes it.
    static BeforeRunHook SetBeforeRunHook(BeforeRunHook hook);

protected:
    CCommand();

    virtual void DoRun() = 0;

private:
    void CheckIdle(const char* action) const;
    void RunAndRelease();
    void ReleaseIfAutoDestroy();
    void Run();
    void SetState(EnumState state) { Set(PROP_STATE, static_cast<std::uint8_t>(state)); }

    // What a queued run holds on to: it finds the command through it only while the command lives.
    std::shared_ptr<CCommand*> m_self;
};

}  // namespace zel::framework
