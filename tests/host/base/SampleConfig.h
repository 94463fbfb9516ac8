// A scriptable data class written on the plug-in's pattern: tag tables, an enumeration, a u32 with a
// range validator, a text collection and a parent-child relation from the project with a minimum of 1.
#pragma once

#include <framework/CMetaClass.h>
#include <framework/CScriptable.h>

#include <cstdint>
#include <string>

namespace zel::test {

// The destroy callback every sample metaclass gets, as a plug-in hands its own to the host.
void DestroySampleInstance(framework::CScriptable* object);

class CSampleConfig : public framework::CScriptable {
public:
    static constexpr framework::ClassId CLASS_ID = 0x7F001000;
    static constexpr framework::RelationId REL_PARENT_PROJECT = 0x7F001001;
    static constexpr framework::PropId PROP_RETRY_COUNT = 0x7F001002;
    static constexpr framework::PropId PROP_MODE = 0x7F001003;
    static constexpr framework::PropId PROP_LINES = 0x7F001004;
    static constexpr framework::PropId PROP_ENABLED = 0x7F001005;
    static constexpr framework::PropId PROP_GATEWAY = 0x7F001006;

    static const framework::CMetaClass& GetMetaClassStatic();
    const framework::CMetaClass& GetMetaClass() const override;
    bool IsSingleton() const override { return false; }

    void SetRetryCount(std::uint32_t value) { Set(PROP_RETRY_COUNT, value); }
    std::uint32_t GetRetryCount() const { return GetU32(PROP_RETRY_COUNT); }
    void SetMode(std::uint8_t value) { Set(PROP_MODE, value); }
    std::uint8_t GetMode() const { return GetU8(PROP_MODE); }
    void SetEnabled(bool value) { Set(PROP_ENABLED, value); }
    bool GetEnabled() const { return GetBool(PROP_ENABLED); }
    void SetGateway(const common::CIpAddress& value) { Set(PROP_GATEWAY, value); }
    common::CIpAddress GetGateway() const { return GetIp(PROP_GATEWAY); }

    framework::CollectionProperty<std::string>& GetLines();
    const framework::CollectionProperty<std::string>& GetLines() const;
    const framework::CollectionProperty<std::string>& GetConstLines() const { return GetLines(); }

protected:
    CSampleConfig() = default;
    ~CSampleConfig() override = default;

private:
    static framework::CScriptable* Factory();
    static const framework::CMetaClass& InitStaticMetaClass();
};

}  // namespace zel::test
