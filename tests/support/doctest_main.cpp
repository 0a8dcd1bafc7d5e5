// The entry point of the Linux doctest executables (the record-set contract, the handler tests):
// doctest's runner, after the process takes its character set from the environment. The SQLite ODBC
// driver standing in for the Access driver is an ANSI driver: unixODBC turns its UTF-8 text (column
// names, values) into UTF-16 by the process's character set, which is ASCII until the locale is
// set.
#define DOCTEST_CONFIG_IMPLEMENT
#include <clocale>
#include <doctest/doctest.h>

int main(int argc, char** argv) {
    std::setlocale(LC_ALL, "");
    doctest::Context context(argc, argv);
    return context.run();
}
