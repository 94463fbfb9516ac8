// arpnd: runs a scenario file end to end: builds the host project it describes on the simulated
// chassis, runs its commands through the ARP/ND plug-in and prints what was resolved.
#include "arpnd/CArpndJob.h"

#include <CLI/CLI.hpp>

#include <iostream>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace {

// A run holds blocks of megabytes for a while and frees them (a port's interface list on the wire, the
// stacks it is written from). glibc raises its threshold for blocks of their own mapping past each such
// block freed, so that the next ones come from the main heap, where the pages of a block freed stay
// resident; held at its first value, every block of 128 KiB or more is mapped apart and handed back to
// the system as it is freed.
void KeepLargeBlocksMappedApart() {
#if defined(__GLIBC__)
    mallopt(M_MMAP_THRESHOLD, 128 * 1024);
#endif
}

}  // namespace

int main(int argc, char** argv) {
    KeepLargeBlocksMappedApart();
    zel::arpnd::JobOptions options;
    options.pluginPath = ARPND_PLUGIN_PATH;
#ifndef ARPND_TEAR_DOWN_AT_EXIT
    options.endProcess = true;
#endif
    CLI::App app{"Runs an ARP/ND scenario on the simulated chassis and prints the resolved gateways."};
    app.add_option("scenario", options.scenarioPath, "The scenario file (JSON)")->required();
    app.add_flag("--json", options.json, "Print the report as JSON");
    app.add_option("--pcap", options.pcapDirectory, "Write each port's frames to DIR/<port>.pcap")->type_name("DIR");
    app.add_flag("--ping-output", options.pingOutput, "Print each device's ping output after the report");
    app.add_option("--plugin", options.pluginPath, "The plug-in library to load")->capture_default_str();
    try {
        app.parse(argc, argv);
    } catch (const CLI::ParseError& error) {
        return app.exit(error) == 0 ? 0 : zel::arpnd::CArpndJob::EXIT_BAD_SCENARIO;
    }
    return zel::arpnd::CArpndJob::Run(options, std::cout, std::cerr);
}
