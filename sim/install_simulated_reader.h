#pragma once
// The simulated reader of kestrel-sim: the drive and the module built from one script, and
// installed as the process's reader backends.
#include "sim/sim_script.h"
#include "sim/simulated_drive.h"
#include "sim/simulated_module.h"
#include <iosfwd>

namespace kestrel {

// The variable naming the script file; only the simulator reads it, never the program.
inline constexpr const char* kScriptVariable = "KESTREL_SIM_SCRIPT";

struct SimulatedReader {
    explicit SimulatedReader(const SimScript& script);

    SimulatedDrive drive;
    SimulatedModule module;
};

// The script named by KESTREL_SIM_SCRIPT, or the default one when the variable is unset. A
// file that cannot be read or parsed gives the default script and one line on errors.
SimScript simScriptFromEnvironment(std::ostream& errors);

// Builds the simulated reader from the environment's script (problems go to stderr) and
// installs it; it lives until the process ends or the next install.
SimulatedReader& installSimulatedReader();
// The same with a given script.
SimulatedReader& installSimulatedReader(const SimScript& script);

} // namespace kestrel
