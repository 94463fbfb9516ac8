// CL2LearningStopCommand ("L2LearningStopCommand"): stops the generators L2 learning transmits with,
// on every port its HandleList involves: the ports and the ports of the stream blocks it names (the
// project's handle, its default, standing for every active port) and the ports those stream blocks
// reach. It restores nothing: a start command that is waiting sees its generators stop and puts the
// user's configuration back itself.
//
// A run checks the handle list as the start command does, then stops the running generators with one
// host generator stop command; in simulation mode it checks and stops nothing. A failure is logged,
// becomes the status and is raised as CZelRunTimeError.
#pragma once

#include "model/ClassIds.h"

#include <framework/CCommand.h>

#include <cstdint>
#include <string>

namespace zel::arp {

class CL2LearningStopCommand : public framework::CCommand {
public:
    static constexpr framework::ClassId CLASS_ID = class_ids::L2LearningStopCommand;
    static constexpr framework::PropId PROP_HANDLE_LIST = CLASS_ID + 0x04;

    template <typename T>
    using Collection = framework::CollectionProperty<T>;

    static const framework::CMetaClass& GetMetaClassStatic();
    const framework::CMetaClass& GetMetaClass() const override;
    bool IsSingleton() const override { return false; }

    Collection<std::uint32_t>& GetHandleList() { return GetCollection<std::uint32_t>(PROP_HANDLE_LIST); }
    const Collection<std::uint32_t>& GetHandleList() const { return GetConstHandleList(); }
    const Collection<std::uint32_t>& GetConstHandleList() const {
        return GetCollection<std::uint32_t>(PROP_HANDLE_LIST);
    }

protected:
    CL2LearningStopCommand();
    ~CL2LearningStopCommand() override;

    // Puts the active project's handle into HandleList.
    bool OnInit() override;
    bool DoReset() override { return true; }
    void DoRun() override;

private:
    static framework::CScriptable* Create();
    static const framework::CMetaClass& InitStaticMetaClass();

    [[noreturn]] void Fail(const std::string& text);
};

}  // namespace zel::arp
