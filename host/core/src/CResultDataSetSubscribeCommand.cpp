/*
 * Command that subscribes the data set named by its handle property. DoRun resolves the handle
 * through the base class, which throws for an invalid one before anything is subscribed.
 */
#include <core/CResultDataSetSubscribeCommand.h>

#include <core/CResultDataSet.h>
#include <framework/HostClass.h>

namespace zel::core {

framework::CScriptable* CResultDataSetSubscribeCommand::Create() { return new CResultDataSetSubscribeCommand; }

const framework::CMetaClass& CResultDataSetSubscribeCommand::GetMetaClassStatic() {
    static const framework::HostClass hostClass(CLASS_ID, "ResultDataSetSubscribeCommand",
                                                CResultDataSetCommand::GetMetaClassStatic(), &Create);
    return hostClass.MetaClass();
}

const framework::CMetaClass& CResultDataSetSubscribeCommand::GetMetaClass() const { return GetMetaClassStatic(); }

// Running it again on a subscribed data set has no effect, as CResultDataSet::Subscribe returns
// early.
void CResultDataSetSubscribeCommand::DoRun() { DataSet().Subscribe(); }

namespace {

// Initialised at load, which builds the metaclass before any command is made.
[[maybe_unused]] const framework::CMetaClass& g_registeredCResultDataSetSubscribeCommand =
    CResultDataSetSubscribeCommand::GetMetaClassStatic();

}  // namespace

}  // namespace zel::core
