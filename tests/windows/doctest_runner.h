#pragma once
// doctest's runner for the Windows test executables, which start at wmain (-municode).

// Runs the test cases with the command line's options; returns the run's exit code.
int runDoctest(int argc, wchar_t** argv);
