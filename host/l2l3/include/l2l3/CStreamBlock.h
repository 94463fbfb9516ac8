// l2l3::CStreamBlock ("StreamBlock"): one block of generated traffic, under a port or the project.
#pragma once

#include <framework/CScriptable.h>

namespace zel::l2l3 {

class CStreamBlock : public framework::CScriptable {
public:
    static constexpr framework::ClassId CLASS_ID = 0x04002000;

    static const framework::CMetaClass& GetMetaClassStatic();
    const framework::CMetaClass& GetMetaClass() const override;

protected:
    CStreamBlock() = default;

private:
    static framework::CScriptable* Create();
};

}  // namespace zel::l2l3
