/*
 * Specialises the shared start-on-all command for stream blocks. What sets it apart is held in one
 * constant table, whose search function collects the stream blocks of a port; the constructor
 * hands that table to the base. The metaclass accessors build the description once, from the
 * base's ClassSpec and this command's own id, names and factory.
 */
#include "CArpNdStartOnAllStreamBlocksCommand.h"

#include "LearningCommonUtils.h"
#include "LogCall.h"
#include "model/ScriptableClassBuilder.h"

#include <new>

namespace zel::arp {
namespace {

inline constexpr LoggerName kDevLog{"content.learning.ArpNdStartOnAllStreamBlocksCommand"};
inline constexpr LoggerName kUserLog{"user.arpnd.ArpNdStartOnAllStreamBlocksCommand"};

void FindObjects(std::uint32_t port, framework::ScriptableVec& objects) {
    CLearningCommonUtils::FindStreamBlocksByPort(port, objects);
}

// The search has internal linkage, so the base reaches it through this pointer, called once a port
// is known.
const CArpNdStartOnAllCommand::Kind kKind{
    .classId = CArpNdStartOnAllStreamBlocksCommand::CLASS_ID,
    .findObjects = &FindObjects,
    .devLogger = &LogTo<kDevLog>::Logger,
    .userLogger = &LogTo<kUserLog>::Logger,
    .nothingToStart = "No stream block on the chosen ports: nothing to start",
};

}  // namespace

CArpNdStartOnAllStreamBlocksCommand::CArpNdStartOnAllStreamBlocksCommand() : CArpNdStartOnAllCommand(kKind) {}

CArpNdStartOnAllStreamBlocksCommand::~CArpNdStartOnAllStreamBlocksCommand() = default;

// Gives null, not an exception, when the allocation fails.
framework::CScriptable* CArpNdStartOnAllStreamBlocksCommand::Create() { return new (std::nothrow) CArpNdStartOnAllStreamBlocksCommand; }

const framework::CMetaClass& CArpNdStartOnAllStreamBlocksCommand::InitStaticMetaClass() {
    // Static, so the description taken from it outlives this call.
    static const ScriptableClassBuilder builder(
        ClassSpec(CLASS_ID, "ArpNdStartOnAllStreamBlocksCommand", "Start ArpNd On All StreamBlocks", &Create));
    return builder.MetaClass();
}

const framework::CMetaClass& CArpNdStartOnAllStreamBlocksCommand::GetMetaClassStatic() {
    // Initialised on the first call; later calls return the same reference.
    static const framework::CMetaClass& metaClass = InitStaticMetaClass();
    return metaClass;
}

const framework::CMetaClass& CArpNdStartOnAllStreamBlocksCommand::GetMetaClass() const { return GetMetaClassStatic(); }

}  // namespace zel::arp
