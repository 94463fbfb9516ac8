// core::CApplyToILCommand ("ApplyToILCommand"): applies the user's configuration to the IL.
//
// An apply calls every on-apply handler of ApplyToILHandlerRegistry, then every post-apply handler, in
// registration order, once per live object of the handler's class (the project for the project class,
// others in handle order), with the ApplyContext's current object set to it. A handler removed meanwhile
// is not called. The whole apply is one safe-point scope, so objects deleted before or during it, and
// kept for the removed lists, stay readable until it ends. When every handler has returned, the object
// states are committed (CScriptable::MarkAllApplied); a handler's exception ends the apply uncommitted
// and passes on. The same apply runs before every command whose class carries RequireApplyToIL (true).
#pragma once

#include <framework/CCommand.h>

#include <cstdint>

namespace zel::core {

class CApplyToILCommand : public framework::CCommand {
public:
    static constexpr framework::ClassId CLASS_ID = 0x01040000;

    static const framework::CMetaClass& GetMetaClassStatic();
    const framework::CMetaClass& GetMetaClass() const override;

    static void ApplyConfiguration();
    // How many applies have started in this process; the id of the last one.
    static std::uint32_t GetLastApplyId();

protected:
    CApplyToILCommand() = default;

    void DoRun() override { ApplyConfiguration(); }

private:
    static framework::CScriptable* Create();
};

}  // namespace zel::core
