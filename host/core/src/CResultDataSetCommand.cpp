/*
 * Common base for commands that act on a result data set: it holds the data set's handle as a
 * property and resolves it to the object when a subclass asks through DataSet.
 */
#include <core/CResultDataSetCommand.h>

#include <core/CResultDataSet.h>
#include <framework/CCommandErrorException.h>
#include <framework/CHandleRegistry.h>
#include <framework/HostClass.h>

#include <string>

namespace zel::core {

const framework::CMetaClass& CResultDataSetCommand::GetMetaClassStatic() {
    // Abstract: its subclasses are made.
    static const framework::HostClass hostClass(
        CLASS_ID, "ResultDataSetCommand", CCommand::GetMetaClassStatic(), nullptr,
        {framework::HostProperty::Single<std::uint32_t>(PROP_RESULT_DATA_SET, "ResultDataSet", 0)});
    return hostClass.MetaClass();
}

const framework::CMetaClass& CResultDataSetCommand::GetMetaClass() const { return GetMetaClassStatic(); }

// Looks the handle up on each call instead of keeping a pointer, so a data set deleted in the
// meantime is noticed. A handle to an object of another class fails the cast and ends in the same
// exception.
CResultDataSet& CResultDataSetCommand::DataSet() const {
    const std::uint32_t handle = GetResultDataSet();
    auto* dataSet = dynamic_cast<CResultDataSet*>(framework::CHandleRegistry::Instance().Find(handle));
    if (!dataSet || dataSet->IsDeleted())
        throw framework::CCommandErrorException("Invalid result data set handle ( " + std::to_string(handle) + " )");
    return *dataSet;
}

namespace {

[[maybe_unused]] const framework::CMetaClass& g_registeredCResultDataSetCommand =
    CResultDataSetCommand::GetMetaClassStatic();

}  // namespace

}  // namespace zel::core
