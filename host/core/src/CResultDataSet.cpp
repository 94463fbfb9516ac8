/*
 * Turns the result queries under a data set into subscriptions at the result module and ends them
 * again. The handles the module returns are kept in m_subscriptions, and m_subscribed makes a
 * repeated Subscribe do nothing until Unsubscribe has run.
 */
#include <core/CResultDataSet.h>

#include <core/CResultModule.h>
#include <core/CResultQuery.h>
#include <framework/HostClass.h>

namespace zel::core {

framework::CScriptable* CResultDataSet::Create() { return new CResultDataSet; }

const framework::CMetaClass& CResultDataSet::GetMetaClassStatic() {
    static const framework::HostClass hostClass(CLASS_ID, "ResultDataSet", CScriptable::GetMetaClassStatic(), &Create);
    return hostClass.MetaClass();
}

const framework::CMetaClass& CResultDataSet::GetMetaClass() const { return GetMetaClassStatic(); }

void CResultDataSet::Subscribe() {
    if (m_subscribed) return;
    framework::ScriptableVec queries;
    GetObjects(queries, CResultQuery::CLASS_ID);
    CResultModule& module = CResultModule::Instance();
    for (const framework::CScriptable* object : queries) {
        const auto& query = static_cast<const CResultQuery&>(*object);
        // A query whose result type is not served is passed over, because the module's Subscribe
        // throws when it finds no handler for a type.
        if (!module.IsServed(query.GetResultType())) continue;
        std::vector<framework::StcHandle> roots;
        query.GetResultRootList().Get(roots);
        m_subscriptions.push_back(module.Subscribe(query.GetResultType(), roots));
    }
    // Set even if no query led to a subscription, so queries added later are picked up only after
    // an Unsubscribe and a new Subscribe.
    m_subscribed = true;
}

void CResultDataSet::Unsubscribe() {
    for (const std::uint32_t subscription : m_subscriptions) CResultModule::Instance().Unsubscribe(subscription);
    m_subscriptions.clear();
    m_subscribed = false;
}

namespace {

[[maybe_unused]] const framework::CMetaClass& g_registeredCResultDataSet = CResultDataSet::GetMetaClassStatic();

}  // namespace

}  // namespace zel::core
