/*
 * Holds the generator list that the start, stop and wait commands share, and turns its handles
 * into generator objects. Each of those commands calls GetGenerators before it acts.
 */
#include <l2l3/CGeneratorCommand.h>

#include <l2l3/CGenerator.h>

#include <framework/CCommandErrorException.h>
#include <framework/CHandleRegistry.h>
#include <framework/HostClass.h>

namespace zel::l2l3 {

const framework::CMetaClass& CGeneratorCommand::GetMetaClassStatic() {
    // Abstract: its subclasses are made.
    static const framework::HostClass hostClass(
        CLASS_ID, "GeneratorCommand", CCommand::GetMetaClassStatic(), nullptr,
        {framework::HostProperty::Collection<std::uint32_t>(PROP_GENERATOR_LIST, "GeneratorList")});
    return hostClass.MetaClass();
}

const framework::CMetaClass& CGeneratorCommand::GetMetaClass() const { return GetMetaClassStatic(); }

// Resolves the whole list or throws, so one bad handle fails the command before any generator is
// touched. List order and duplicates are kept, and an empty list gives an empty vector.
std::vector<CGenerator*> CGeneratorCommand::GetGenerators() const {
    const framework::CollectionProperty<std::uint32_t>& handles = GetGeneratorList();
    std::vector<CGenerator*> generators;
    for (std::size_t i = 0; i < handles.Count(); ++i) {
        // The cast gives null both for an unknown handle and for an object of another class, so
        // one test covers both.
        auto* generator = dynamic_cast<CGenerator*>(framework::CHandleRegistry::Instance().Find(handles.GetAt(i)));
        if (!generator || generator->IsDeleted())
            throw framework::CCommandErrorException("Invalid generator handle ( " + std::to_string(handles.GetAt(i)) +
                                                    " )");
        generators.push_back(generator);
    }
    return generators;
}

namespace {

[[maybe_unused]] const framework::CMetaClass& g_registeredCGeneratorCommand = CGeneratorCommand::GetMetaClassStatic();

}  // namespace

}  // namespace zel::l2l3
