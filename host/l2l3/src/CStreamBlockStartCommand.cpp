/*
 * Turns a list of stream block handles into one traffic start. DoRun resolves each handle to a
 * live block, finds the generator of the port above it, and passes everything gathered to a single
 * StartTraffic call. A bad handle or a block without a port generator throws while gathering, so a
 * rejected list starts none of its blocks.
 */
#include <l2l3/CStreamBlockStartCommand.h>

#include <l2l3/CGenerator.h>
#include <l2l3/CStreamBlock.h>

#include <framework/CCommandErrorException.h>
#include <framework/CHandleRegistry.h>

#include <framework/HostClass.h>

namespace zel::l2l3 {

framework::CScriptable* CStreamBlockStartCommand::Create() { return new CStreamBlockStartCommand; }

const framework::CMetaClass& CStreamBlockStartCommand::GetMetaClassStatic() {
    using framework::HostProperty;
    static const framework::HostClass hostClass(
        CLASS_ID, "StreamBlockStartCommand", CCommand::GetMetaClassStatic(), &Create,
        {HostProperty::Collection<std::uint32_t>(PROP_STREAM_BLOCK_LIST, "StreamBlockList")});
    return hostClass.MetaClass();
}

const framework::CMetaClass& CStreamBlockStartCommand::GetMetaClass() const { return GetMetaClassStatic(); }

namespace {

// dynamic_cast passes null through, so an unknown handle, an object of another class and a deleted
// block all end in the same error.
CStreamBlock& StreamBlockOf(std::uint32_t handle) {
    auto* block = dynamic_cast<CStreamBlock*>(framework::CHandleRegistry::Instance().Find(handle));
    if (!block || block->IsDeleted())
        throw framework::CCommandErrorException("Invalid stream block handle ( " + std::to_string(handle) + " )");
    return *block;
}

// The block's direct parent is taken as the port; a block without a parent fails like one whose
// port yields no generator.
CGenerator& PortGeneratorOf(const CStreamBlock& block) {
    const framework::CScriptable* port = block.GetParent();
    CGenerator* generator = port ? CGenerator::OfPort(*port) : nullptr;
    if (!generator)
        throw framework::CCommandErrorException("Stream block ( " + block.GetName() + " ) has no port generator");
    return *generator;
}

}  // namespace

void CStreamBlockStartCommand::DoRun() {
    const framework::CollectionProperty<std::uint32_t>& handles = GetStreamBlockList();
    std::vector<CGenerator*> generators;
    CGenerator::ObjectSet blocks;
    CGenerator::BlockList listed;
    for (std::size_t i = 0; i < handles.Count(); ++i) {
        CStreamBlock& block = StreamBlockOf(handles.GetAt(i));
        // A generator is pushed per listed block, so two blocks on one port put the same generator
        // in the vector twice. An empty list still reaches StartTraffic, with empty collections.
        generators.push_back(&PortGeneratorOf(block));
        blocks.insert(&block);
        listed.push_back(&block);
    }
    CGenerator::StartTraffic(generators, blocks, listed);
}

namespace {

[[maybe_unused]] const framework::CMetaClass& g_registeredCStreamBlockStartCommand =
    CStreamBlockStartCommand::GetMetaClassStatic();

}  // namespace

}  // namespace zel::l2l3
