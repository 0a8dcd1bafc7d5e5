// The entry point of the contract suite's Linux test executables: doctest's own runner.
#define DOCTEST_CONFIG_IMPLEMENT_WITH_MAIN
#include <doctest/doctest.h>
