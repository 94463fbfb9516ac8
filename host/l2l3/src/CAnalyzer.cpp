/*
 * Builds the analyzer's metaclass and makes an analyzer a default child of the port class,
 * together with the port's analyzer results. A static initializer does this through
 * RegisterClasses, so it runs on load without a caller.
 */
#include <l2l3/CAnalyzer.h>

#include <l2l3/CAnalyzerPortResults.h>

#include <core/CPort.h>
#include <framework/HostClass.h>

#include "DefaultChild.h"

namespace zel::l2l3 {

framework::CScriptable* CAnalyzer::Create() { return new CAnalyzer; }

const framework::CMetaClass& CAnalyzer::GetMetaClassStatic() {
    static const framework::HostClass hostClass(CLASS_ID, "Analyzer", CScriptable::GetMetaClassStatic(), &Create);
    return hostClass.MetaClass();
}

const framework::CMetaClass& CAnalyzer::GetMetaClass() const { return GetMetaClassStatic(); }

namespace {

bool RegisterClasses() {
    // Both metaclasses are built before the default-child entries below, which refer to these
    // classes only by their class ids.
    CAnalyzer::GetMetaClassStatic();
    CAnalyzerPortResults::GetMetaClassStatic();
    AddDefaultChild(CAnalyzer::RELATION_PORT_ANALYZER, core::CPort::CLASS_ID, CAnalyzer::CLASS_ID);
    AddDefaultChild(CAnalyzerPortResults::RELATION_PORT_ANALYZER_RESULTS, core::CPort::CLASS_ID,
                    CAnalyzerPortResults::CLASS_ID);
    return true;
}

// Every port has its analyzer and analyzer results from the moment this library is loaded.
[[maybe_unused]] const bool g_registeredCAnalyzer = RegisterClasses();

}  // namespace

}  // namespace zel::l2l3
