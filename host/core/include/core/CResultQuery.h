// core::CResultQuery ("ResultQuery"): one result type a result data set asks for (the class that
// carries the results, ConfigClassId, and the result class, ResultClassId) under the objects of its
// result root list (the project stands for every carrier under it). A child of its data set.
#pragma once

#include <core/ResultTypes.h>
#include <framework/CScriptable.h>
#include <framework/CollectionProperty.h>

#include <cstdint>

namespace zel::core {

class CResultQuery : public framework::CScriptable {
public:
    static constexpr framework::ClassId CLASS_ID = 0x0104C000;
    static constexpr framework::PropId PROP_CONFIG_CLASS_ID = 0x0104C001;
    static constexpr framework::PropId PROP_RESULT_CLASS_ID = 0x0104C002;
    static constexpr framework::PropId PROP_RESULT_ROOT_LIST = 0x0104C003;

    static const framework::CMetaClass& GetMetaClassStatic();
    const framework::CMetaClass& GetMetaClass() const override;

    framework::ClassId GetConfigClassId() const { return GetU32(PROP_CONFIG_CLASS_ID); }
    void SetConfigClassId(framework::ClassId id) { Set(PROP_CONFIG_CLASS_ID, id); }
    framework::ClassId GetResultClassId() const { return GetU32(PROP_RESULT_CLASS_ID); }
    void SetResultClassId(framework::ClassId id) { Set(PROP_RESULT_CLASS_ID, id); }
    framework::CollectionProperty<std::uint32_t>& GetResultRootList() {
        return GetCollection<std::uint32_t>(PROP_RESULT_ROOT_LIST);
    }
    const framework::CollectionProperty<std::uint32_t>& GetResultRootList() const {
        return GetCollection<std::uint32_t>(PROP_RESULT_ROOT_LIST);
    }

    ResultType GetResultType() const { return {GetConfigClassId(), GetResultClassId()}; }

protected:
    CResultQuery() = default;

private:
    static framework::CScriptable* Create();
};

}  // namespace zel::core
