// kestrel-sampledb <path>: writes a sample database for trying the program and prints where
// it went and how to log in. Exit status 0 on success, 1 when the file was not written, 2 on
// wrong use.
#include "tools/sample_database.h"

#include <QCoreApplication>
#include <QStringList>
#include <QTextStream>

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QTextStream out(stdout);
    QTextStream err(stderr);
    const QStringList arguments = QCoreApplication::arguments();
    if (arguments.size() != 2) {
        err << "usage: kestrel-sampledb <path of the database file to write>\n";
        return 2;
    }
    const QString path = arguments.at(1);
    QString error;
    if (!kestrel::writeSampleDatabase(path, &error)) {
        err << "kestrel-sampledb: " << error << '\n';
        return 1;
    }
    out << "Sample database written: " << path << '\n'
        << "Administrator user name: " << kestrel::kSampleUserName << '\n'
        << "Administrator password: " << kestrel::kSamplePassword << '\n';
    return 0;
}
