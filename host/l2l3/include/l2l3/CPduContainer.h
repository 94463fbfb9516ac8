// l2l3::CPduContainer ("PduContainer"): what holds a frame's headers (its PDU children) and their frame
// text, FrameConfig. Writing frame text replaces the headers with the text's, read by the frame-text
// reader the XmlPdu library installs when it loads (text it cannot read leaves no headers); the empty
// text only removes them. The text is kept as given; headers changed later do not rewrite it.
#pragma once

#include <framework/CScriptable.h>
#include <l2l3/ConfigPdu.h>

#include <string>
#include <vector>

namespace zel::l2l3 {

class PduScriptable;

class CPduContainer : public framework::CScriptable {
public:
    static constexpr framework::ClassId CLASS_ID = 0x04001000;
    static constexpr framework::PropId PROP_FRAME_CONFIG = 0x04001001;

    static const framework::CMetaClass& GetMetaClassStatic();
    const framework::CMetaClass& GetMetaClass() const override;

    std::string GetFrameConfig() const { return GetString(PROP_FRAME_CONFIG); }
    void SetFrameConfig(const std::string& text) { Set(PROP_FRAME_CONFIG, text); }

    // The headers a frame text describes; none for text that is no frame.
    using FrameTextReader = std::vector<ConfigPdu> (*)(const std::string& text);
    static void SetFrameTextReader(FrameTextReader reader);

    // The headers in child order.
    std::vector<PduScriptable*> GetPdus() const;
    // The header of that object name; null for none.
    PduScriptable* GetPduScriptableByName(const std::string& name) const;

protected:
    CPduContainer() = default;

    void OnPropertyModified(framework::PropId id) override;

private:
    static FrameTextReader s_frameTextReader;
};

}  // namespace zel::l2l3
