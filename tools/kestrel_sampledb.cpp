// kestrel-sampledb <path>: writes a sample database for trying the program and prints where
// it went and how to log in. Exit status 0 on success, 1 when the file was not written, 2 on
// wrong use.
#include "db/utf8_text.h"
#include "tools/sample_database.h"

#include <cstdio>
#include <string>

namespace {

int writeSample(int argc, const std::u16string& path) {
    using kestrel::toUtf8;
    if (argc != 2) {
        std::fputs("usage: kestrel-sampledb <path of the database file to write>\n", stderr);
        return 2;
    }
    std::u16string error;
    if (!kestrel::writeSampleDatabase(path, &error)) {
        std::fprintf(stderr, "kestrel-sampledb: %s\n", toUtf8(error).c_str());
        return 1;
    }
    std::printf("Sample database written: %s\nAdministrator user name: %s\n"
                "Administrator password: %s\n",
                toUtf8(path).c_str(), toUtf8(kestrel::kSampleUserName).c_str(),
                toUtf8(kestrel::kSamplePassword).c_str());
    return 0;
}

} // namespace

// The path arrives as UTF-16 on Windows and as the locale's (UTF-8) bytes elsewhere.
#ifdef _WIN32
int wmain(int argc, wchar_t** argv) {
    const std::wstring path = argc == 2 ? argv[1] : L"";
    return writeSample(argc, std::u16string(path.begin(), path.end()));
}
#else
int main(int argc, char** argv) {
    return writeSample(argc, argc == 2 ? kestrel::fromUtf8(argv[1]) : std::u16string());
}
#endif
