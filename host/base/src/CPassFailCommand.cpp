#include <framework/CPassFailCommand.h>

#include <framework/HostClass.h>

namespace zel::framework {

const CMetaClass& CPassFailCommand::GetMetaClassStatic() {
    static const HostClass hostClass(
        CLASS_ID, "PassFailCommand", CCommand::GetMetaClassStatic(), nullptr,
        {HostProperty::Single<std::uint8_t>(PROP_PASS_FAIL_STATE, "PassFailState", PASS_FAIL_STATE_NONE)});
    return hostClass.MetaClass();
}

const CMetaClass& CPassFailCommand::GetMetaClass() const { return GetMetaClassStatic(); }

void CPassFailCommand::DoRun() {
    const bool passed = DoPassFailRun();
    Set(PROP_PASS_FAIL_STATE, static_cast<std::uint8_t>(passed ? PASS_FAIL_STATE_PASSED : PASS_FAIL_STATE_FAILED));
}

namespace {

// Host classes are known to the metaclass manager from the moment their library is loaded.
[[maybe_unused]] const CMetaClass& g_registeredCPassFailCommand = CPassFailCommand::GetMetaClassStatic();

}  // namespace

}  // namespace zel::framework
