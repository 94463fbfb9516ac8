// A sample class made twice below every SampleConfig (a parent-child relation with a minimum of 2);
// it records the relation changes it hears of.
#pragma once

#include <framework/CMetaClass.h>
#include <framework/CScriptable.h>

#include <vector>

namespace zel::test {

class CSampleLeaf : public framework::CScriptable {
public:
    static constexpr framework::ClassId CLASS_ID = 0x7F002000;
    static constexpr framework::RelationId REL_PARENT_CONFIG = 0x7F002001;

    struct RelationChange {
        framework::RelationType type;
        framework::CScriptable* other;
        bool added;
    };

    static const framework::CMetaClass& GetMetaClassStatic();
    const framework::CMetaClass& GetMetaClass() const override;

    const std::vector<RelationChange>& GetRelationChanges() const { return m_relationChanges; }

protected:
    CSampleLeaf() = default;
    ~CSampleLeaf() override = default;

    void OnRelationModified(framework::RelationType type, framework::CScriptable& other, bool added) override;

private:
    static framework::CScriptable* Factory();
    static const framework::CMetaClass& InitStaticMetaClass();

    std::vector<RelationChange> m_relationChanges;
};

}  // namespace zel::test
