// framework::CProject ("Project"): the root of the user's configuration.
//
// The first project made becomes the current active one; when none is alive, GetCurrentActiveInstance
// makes one (no parent, default children, OnInit). Saving, loading and the system object above it are
// left out.
#pragma once

#include <framework/CScriptable.h>

namespace zel::framework {

class CProject : public CScriptable {
public:
    static constexpr ClassId CLASS_ID = 0x00003000;

    static const CMetaClass& GetMetaClassStatic();
    const CMetaClass& GetMetaClass() const override;
    bool IsSingleton() const override { return true; }

    static CProject& GetCurrentActiveInstance();
    // Whether a live active project exists, without making one.
    static bool HasCurrentActiveInstance();

    ~CProject() override;

protected:
    CProject();

    void OnMarkDelete() override;

private:
    static CScriptable* Create();
    static const CMetaClass& InitStaticMetaClass();
};

}  // namespace zel::framework
