// Runs every input given, then all of them again, in one process, and checks that each input makes the
// plug-in send the same requests at the same times both times, as a found input replayed alone must.
// Prints each straying input's first difference; exits 1 when one strays, 2 on bad arguments.
#include "PluginScript.h"

#include <algorithm>
#include <cstdint>
#include <fstream>
#include <iostream>
#include <iterator>
#include <string>
#include <vector>

namespace {

std::vector<std::uint8_t> ReadFile(const char* path)
{
    std::ifstream file(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

zel::fuzz::RequestLog Run(const std::vector<std::uint8_t>& input)
{
    zel::fuzz::RequestLog log;
    zel::fuzz::RunInput(input, &log);
    return log;
}

bool Same(const char* path, const zel::fuzz::RequestLog& first, const zel::fuzz::RequestLog& again)
{
    for (std::size_t i = 0; i < std::max(first.size(), again.size()); ++i) {
        const std::string was = i < first.size() ? first[i] : "(nothing)";
        const std::string is = i < again.size() ? again[i] : "(nothing)";
        if (was != is) {
            std::cout << path << ": request " << i << " was " << was << ", run again " << is << "\n";
            return false;
        }
    }
    return true;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc < 2) {
        std::cerr << "usage: check_plugin_replay <input>...\n";
        return 2;
    }
    std::vector<std::vector<std::uint8_t>> inputs;
    std::vector<zel::fuzz::RequestLog> first;
    for (int i = 1; i < argc; ++i) {
        inputs.push_back(ReadFile(argv[i]));
        first.push_back(Run(inputs.back()));
    }
    bool same = true;
    for (std::size_t i = 0; i < inputs.size(); ++i) same = Same(argv[i + 1], first[i], Run(inputs[i])) && same;
    if (same) std::cout << inputs.size() << " inputs, each sent the same requests both times\n";
    return same ? 0 : 1;
}
