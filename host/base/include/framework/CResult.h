// framework::CResult, the base of result classes ("Result"): a scriptable whose properties are counters
// or values that the IL reports. Derived values and clearing are the result framework's; nothing here.
#pragma once

#include <framework/CScriptable.h>

namespace zel::framework {

class CResult : public CScriptable {
public:
    static constexpr ClassId CLASS_ID = 0x00002000;

    static const CMetaClass& GetMetaClassStatic();
    const CMetaClass& GetMetaClass() const override;

protected:
    CResult() = default;

private:
    static CScriptable* Create();
    static const CMetaClass& InitStaticMetaClass();
};

}  // namespace zel::framework
