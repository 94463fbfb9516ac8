// framework::CCloneCommand ("CloneCommand"): copies the objects of SrcList, CloneCount times, each under
// its source's parent. A copy has the source's class and property values, copies of its parent-child
// children (recursively), and its other outgoing links: to the copy of an object copied in the same
// round, to the same object otherwise. ReturnList gets the handles of the copies, round by round in
// source order. A handle that names no live object, or a copy that fails, fails the command with no
// copy left.
#pragma once

#include <framework/CCommand.h>
#include <framework/CollectionProperty.h>

#include <cstdint>
#include <utility>
#include <vector>

namespace zel::framework {

class CCloneCommand : public CCommand {
public:
    static constexpr ClassId CLASS_ID = 0x00006000;
    static constexpr PropId PROP_SRC_LIST = 0x00006001;
    static constexpr PropId PROP_CLONE_COUNT = 0x00006002;
    static constexpr PropId PROP_RETURN_LIST = 0x00006003;

    static const CMetaClass& GetMetaClassStatic();
    const CMetaClass& GetMetaClass() const override;

    CollectionProperty<std::uint32_t>& GetSrcList() { return GetCollection<std::uint32_t>(PROP_SRC_LIST); }
    CollectionProperty<std::uint32_t>& GetReturnList() { return GetCollection<std::uint32_t>(PROP_RETURN_LIST); }
    std::uint32_t GetCloneCount() const { return GetU32(PROP_CLONE_COUNT); }
    void SetCloneCount(std::uint32_t count) { Set(PROP_CLONE_COUNT, count); }

protected:
    CCloneCommand() = default;

    void DoRun() override;

private:
    // Each source with its copy, in the order copied.
    using CopyMap = std::vector<std::pair<const CScriptable*, CScriptable*>>;

    static CScriptable* Create();
    // The copy of source and of its children, recorded in copies.
    static CScriptable& CopyTree(const CScriptable& source, CScriptable* parent, CopyMap& copies);
    static void CopyProperties(const CScriptable& source, CScriptable& copy);
    static void CopyLinks(const CopyMap& copies);
};

}  // namespace zel::framework
