// capview: prints the ARP frames of an Ethernet capture as the ARP decoder plug-in shows them.
#include <iostream>
#include <string>

#include <CLI/CLI.hpp>

#include "ArpLayerLocator.h"
#include "CCaptureFile.h"
#include "CCapviewError.h"
#include "CDecoderLibrary.h"
#include "CFramePrinter.h"

namespace {

// Opens the capture before the decoder, so when both are unusable the capture's error is the one
// reported. Frames without an ARP or RARP type are skipped but still counted, so printed numbers
// match positions in the file.
void PrintArpFrames(const std::string& capturePath, const std::string& decoderPath)
{
    CCaptureFile capture(capturePath);
    const CDecoderLibrary decoder(decoderPath);
    CFramePrinter printer(std::cout);
    CapturedFrame frame;
    while (capture.Next(frame)) {
        if (const auto typeOffset = FindArpTypeField(frame.bytes, frame.length)) {
            // Decoding and printing finish before the next read, which invalidates frame.bytes.
            printer.Print(frame.number, decoder.Decode(frame.bytes, frame.length, *typeOffset));
        }
    }
}

}  // namespace

int main(int argc, char** argv)
{
    CLI::App app{"Prints the ARP frames of an Ethernet capture as the ARP decoder shows them."};
    std::string capturePath;
    // The build supplies the default path, which --decoder replaces.
    std::string decoderPath = CAPVIEW_DECODER_PATH;
    app.add_option("capture", capturePath, "capture file (pcap)")->required();
    app.add_option("--decoder", decoderPath, "decoder library")->capture_default_str();
    CLI11_PARSE(app, argc, argv);
    try {
        PrintArpFrames(capturePath, decoderPath);
    } catch (const CCapviewError& error) {
        // Pushes out the frames already printed, so they come before the error message when both
        // streams share a terminal.
        std::cout.flush();
        std::cerr << "capview: " << error.what() << '\n';
        return 1;
    }
    return 0;
}
