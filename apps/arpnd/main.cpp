// arpnd: the main job. Loads the ARP/ND plug-in into the host stand-in and shows what it registered.
#include <core/ApplyToILHandlerRegistry.h>
#include <framework/CCommandStatusManager.h>
#include <framework/CMetaClass.h>
#include <framework/CMetaClassManager.h>
#include <framework/CPluginLoader.h>
#include <framework/CResourceManager.h>
#include <framework/CZelException.h>

#include <cstdint>
#include <iomanip>
#include <iostream>
#include <string>

namespace {

using namespace zel;

std::string Hex(std::uint64_t value) { return framework::CResourceManager::FormatId(value); }

void ShowStringResources() {
    std::cout << "String resources:\n";
    const auto& resources = framework::CResourceManager::Instance();
    for (std::uint64_t id = 0x09000000; id <= 0x09000015; ++id)
        if (const std::string* text = resources.FindStringResource(id))
            std::cout << "  " << Hex(id) << "  \"" << *text << "\"\n";
}

void ShowCommandRegistrations() {
    const auto& registrations = framework::CCommandStatusManager::Instance().GetRegistrations();
    std::cout << "Command registrations (" << registrations.size() << "):\n";
    for (const auto& r : registrations)
        std::cout << "  object class " << Hex(r.objectClass) << "  command class " << Hex(r.commandClass)
                  << "  " << std::boolalpha << r.flag << "\n";
}

void ShowPluginClasses() {
    std::cout << "Plug-in classes:\n";
    for (const auto* metaClass : framework::CMetaClassManager::Instance().GetClasses())
        if ((metaClass->GetClassId() >> 24) == 0x09)
            std::cout << "  " << Hex(metaClass->GetClassId()) << "  " << metaClass->GetName() << "\n";
}

void ShowApplyHandlers() {
    std::cout << "On-apply handlers:\n";
    for (const auto* handler : core::ApplyToILHandlerRegistry::Instance().GetOnApplyObjectHandlers())
        std::cout << "  \"" << handler->GetName() << "\" (" << handler->GetSecondName() << ") on class "
                  << Hex(handler->GetClassId()) << "\n";
}

}  // namespace

int main(int argc, char** argv) {
    // The log lines go to std::clog: flush every line of ours so the two interleave in order.
    std::cout.setf(std::ios::unitbuf);
    const std::string plugin = argc > 1 ? argv[1] : ARPND_PLUGIN_PATH;
    try {
        std::cout << "Loading plug-in " << plugin << "\n";
        const std::int32_t result = framework::CPluginLoader::Instance().Load(plugin);
        std::cout << "PluginRegister returned " << result << "\n";
    } catch (const framework::CZelException& e) {
        std::cerr << "arpnd: " << e.what() << "\n";
        return 1;
    }
    ShowPluginClasses();
    ShowStringResources();
    ShowCommandRegistrations();
    ShowApplyHandlers();
    return 0;
}
