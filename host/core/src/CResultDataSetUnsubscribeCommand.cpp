/*
 * Command that ends the subscriptions of the data set named by its handle property. An invalid
 * handle makes the base class throw before any subscription is touched.
 */
#include <core/CResultDataSetUnsubscribeCommand.h>

#include <core/CResultDataSet.h>
#include <framework/HostClass.h>

namespace zel::core {

framework::CScriptable* CResultDataSetUnsubscribeCommand::Create() { return new CResultDataSetUnsubscribeCommand; }

const framework::CMetaClass& CResultDataSetUnsubscribeCommand::GetMetaClassStatic() {
    static const framework::HostClass hostClass(CLASS_ID, "ResultDataSetUnsubscribeCommand",
                                                CResultDataSetCommand::GetMetaClassStatic(), &Create);
    return hostClass.MetaClass();
}

const framework::CMetaClass& CResultDataSetUnsubscribeCommand::GetMetaClass() const { return GetMetaClassStatic(); }

// On a data set without subscriptions this simply leaves it unsubscribed, so a later subscribe
// command starts afresh.
void CResultDataSetUnsubscribeCommand::DoRun() { DataSet().Unsubscribe(); }

namespace {

// The global exists for its initializer, which builds the metaclass at load; nothing reads it by
// name.
[[maybe_unused]] const framework::CMetaClass& g_registeredCResultDataSetUnsubscribeCommand =
    CResultDataSetUnsubscribeCommand::GetMetaClassStatic();

}  // namespace

}  // namespace zel::core
