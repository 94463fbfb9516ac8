// l2l3::CAnalyzer ("Analyzer"): a port's traffic analyzer, the port's child. What it counts is kept in
// the port's CAnalyzerPortResults and the stream blocks' receive results; counting is the chassis's.
// The analyzer flag is a public byte the learning code writes directly (1: the port received learning
// traffic).
#pragma once

#include <framework/CScriptable.h>

#include <cstdint>

namespace zel::l2l3 {

class CAnalyzer : public framework::CScriptable {
public:
    static constexpr framework::ClassId CLASS_ID = 0x04012000;
    // A port's analyzer, a default child.
    static constexpr framework::RelationId RELATION_PORT_ANALYZER = 0x04012001;

    static const framework::CMetaClass& GetMetaClassStatic();
    const framework::CMetaClass& GetMetaClass() const override;

    std::uint8_t m_analyzerFlag = 0;

protected:
    CAnalyzer() = default;

private:
    static framework::CScriptable* Create();
};

}  // namespace zel::l2l3
