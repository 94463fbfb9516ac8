/*
 * Keeps a container's header objects in step with its FrameConfig text. Setting that property
 * deletes the old headers, has the installed reader parse the text, and makes one child per parsed
 * header.
 */
#include <l2l3/CPduContainer.h>

#include <l2l3/PduScriptable.h>

#include <framework/CMetaProperty.h>
#include <framework/CZelRunTimeError.h>
#include <framework/HostClass.h>
#include <framework/Property.h>

namespace zel::l2l3 {

const framework::CMetaClass& CPduContainer::GetMetaClassStatic() {
    // Abstract: stream blocks are made.
    static const framework::HostClass hostClass(
        CLASS_ID, "PduContainer", CScriptable::GetMetaClassStatic(), nullptr,
        {framework::HostProperty::Single<std::string>(PROP_FRAME_CONFIG, "FrameConfig", "")});
    return hostClass.MetaClass();
}

const framework::CMetaClass& CPduContainer::GetMetaClass() const { return GetMetaClassStatic(); }

std::vector<PduScriptable*> CPduContainer::GetPdus() const {
    framework::ScriptableVec children;
    GetObjects(children, PduScriptable::CLASS_ID);
    std::vector<PduScriptable*> pdus;
    for (framework::CScriptable* child : children) pdus.push_back(static_cast<PduScriptable*>(child));
    return pdus;
}

// Names are not required to be unique: the first match in child order wins, and null means none.
PduScriptable* CPduContainer::GetPduScriptableByName(const std::string& name) const {
    for (PduScriptable* pdu : GetPdus())
        if (pdu->GetName() == name) return pdu;
    return nullptr;
}

// One reader serves all containers. While it is null, setting FrameConfig still removes the old
// headers but makes none.
CPduContainer::FrameTextReader CPduContainer::s_frameTextReader = nullptr;

void CPduContainer::SetFrameTextReader(FrameTextReader reader) { s_frameTextReader = reader; }

void CPduContainer::OnPropertyModified(framework::PropId id) {
    CScriptable::OnPropertyModified(id);
    if (id != PROP_FRAME_CONFIG) return;
    // GetPdus returns its own vector, so marking headers deleted cannot disturb this loop. It
    // comes before the empty-text test, so clearing the text clears the headers.
    for (PduScriptable* pdu : GetPdus()) pdu->MarkDelete();
    const std::string text = GetFrameConfig();
    if (text.empty() || !s_frameTextReader) return;
    for (const ConfigPdu& header : s_frameTextReader(text)) {
        try {
            // If the third of four headers fails, the first two stay and the fourth is never
            // tried.
            PduScriptable::MakeChild(header, *this);
        } catch (const framework::CZelRunTimeError&) {
            // A header of no known type: the frame keeps the headers before it.
            return;
        }
    }
}

namespace {

[[maybe_unused]] const framework::CMetaClass& g_registeredCPduContainer = CPduContainer::GetMetaClassStatic();

}  // namespace

}  // namespace zel::l2l3
