// The simulated reader of kestrel-sim (install_simulated_reader.h).
#include "sim/install_simulated_reader.h"

#include "reader/reader_backends.h"
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <memory>
#include <sstream>

namespace kestrel {

SimulatedReader::SimulatedReader(const SimScript& script)
    : drive(script.readerPresent, script.probeReply), module(script) {}

// Contract: never fails; whatever is wrong with the file is reported and the default used.
SimScript simScriptFromEnvironment(std::ostream& errors) {
    const char* path = std::getenv(kScriptVariable);
    if (path == nullptr || *path == '\0') {
        return {};
    }
    std::ifstream file(path, std::ios::binary);
    std::stringstream text;
    if (!file || !(text << file.rdbuf())) {
        errors << "kestrel-sim: cannot read the script " << path << " named by " << kScriptVariable
               << "; using the default script\n";
        return {};
    }
    const SimScriptResult parsed = parseSimScript(text.str());
    if (const auto* error = std::get_if<SimScriptError>(&parsed)) {
        errors << "kestrel-sim: " << path << ": " << error->text()
               << "; using the default script\n";
        return {};
    }
    return std::get<SimScript>(parsed);
}

// Contract: the new reader is installed before the previous one is destroyed, so the installed
// backends never dangle.
SimulatedReader& installSimulatedReader(const SimScript& script) {
    static std::unique_ptr<SimulatedReader> current;
    auto next = std::make_unique<SimulatedReader>(script);
    installReaderBackends(&next->module, &next->drive);
    current = std::move(next);
    return *current;
}

// Contract: the environment's script, problems reported on stderr.
SimulatedReader& installSimulatedReader() {
    return installSimulatedReader(simScriptFromEnvironment(std::cerr));
}

} // namespace kestrel
