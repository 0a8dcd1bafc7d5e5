// The common data folder on Linux: the first absolute directory of XDG_DATA_DIRS that holds
// the database, else the first absolute directory; entries cleaned, empty and relative ones and
// the user's own data folder skipped. Each row lays out folders, files and links of its own in
// a temporary folder ("@" in the table) and reads the folder through the lookup that
// installLinuxServices() installs.
#include "db/database.h"
#include "db/database_error.h"
#include "db/database_location.h"
#include "db/scanner_store.h"
#include "linux/linux_services.h"
#include "linux/xdg_data_folder.h"
#include "qt_u16.h"
#include "tools/sample_database.h"
#include "unprivileged_child.h"

#include <QTemporaryDir>
#include <QtTest>
#include <filesystem>
#include <memory>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace kestrel;
using kestrel::test::qs;
using kestrel::test::u16;

namespace {

// The environment variables the lookup reads; each test restores them.
const char* const kVariables[] = {"XDG_DATA_DIRS", "XDG_DATA_HOME", "HOME"};

// Whether anything (a dangling link too) lies at path.
bool anythingAt(const QString& path) {
    std::error_code error;
    return std::filesystem::symlink_status(QFile::encodeName(path).toStdString(), error).type() !=
           std::filesystem::file_type::not_found;
}

// The lookup's answer as the table writes it: the folder, or "" for none.
QString shown(const std::optional<std::u16string>& folder) {
    return folder ? qs(*folder) : QString();
}

// xdgCommonDataFolder() in a child process that runs as an unprivileged account: root may
// read every folder, so a folder it cannot read can only be shown by someone else. The child
// writes "=<folder>", "-" for none, or "!<why>" when it could not drop its rights.
QString lookupUnprivileged() {
    const std::string answer = kestrel_test::inUnprivilegedChild([] {
        const std::optional<std::u16string> folder = xdgCommonDataFolder();
        return folder ? "=" + qs(*folder).toStdString() : std::string("-");
    });
    const QString text = QString::fromUtf8(answer);
    if (text.startsWith(QLatin1Char('=')))
        return text.mid(1);
    return text == QLatin1String("-") ? QString() : text;
}

// The error code of opening the database under folder; 0 when it opens.
int openCode(const QString& folder) {
    Database database;
    try {
        database.Open(databasePathIn(u16(folder)), false, false, kConnectText);
    } catch (const DatabaseError& error) {
        return error.code();
    }
    return 0;
}

} // namespace

class XdgDataFolderTest : public QObject {
    Q_OBJECT

  private slots:
    void initTestCase();
    void init();
    void cleanup();
    void lookup_data();
    void lookup();
    void replacedLookup();

  private:
    QString expand(QString text) const { return text.replace(QLatin1Char('@'), root_); }
    void lay(const QString& step);

    std::unique_ptr<QTemporaryDir> dir_;
    QString root_;
    QStringList locked_;
    QList<std::optional<QByteArray>> saved_;
};

void XdgDataFolderTest::initTestCase() {
    installLinuxServices();
}

void XdgDataFolderTest::init() {
    saved_.clear();
    for (const char* name : kVariables)
        saved_ << (qEnvironmentVariableIsSet(name) ? std::optional<QByteArray>(qgetenv(name))
                                                   : std::nullopt);
    dir_ = std::make_unique<QTemporaryDir>();
    QVERIFY(dir_->isValid());
    root_ = QDir::cleanPath(dir_->path());
}

void XdgDataFolderTest::cleanup() {
    setCommonDataFolderLookup({});
    for (int i = 0; i < saved_.size(); ++i) {
        if (saved_.at(i))
            qputenv(kVariables[i], *saved_.at(i));
        else
            qunsetenv(kVariables[i]);
    }
    // Readable again, so that the temporary folder can be removed.
    for (const QString& folder : std::as_const(locked_))
        ::chmod(QFile::encodeName(folder).constData(), 0755);
    locked_.clear();
    dir_.reset();
}

// One step of a row's layout, folder written with "@":
//   dir:<folder>       the folder, empty
//   db:<folder>        a sample database at the program's path under the folder
//   link:<folder>      at that path a symbolic link to a sample database elsewhere
//   dangling:<folder>  at that path a symbolic link to nothing
//   locked:<folder>    a sample database under the folder, which then loses every permission
void XdgDataFolderTest::lay(const QString& step) {
    const QString kind = step.section(QLatin1Char(':'), 0, 0);
    const QString folder = expand(step.section(QLatin1Char(':'), 1));
    const QString path = qs(databasePathIn(u16(folder)));
    std::u16string error;
    if (kind == QLatin1String("dir")) {
        QVERIFY(QDir().mkpath(folder));
    } else if (kind == QLatin1String("db") || kind == QLatin1String("locked")) {
        QVERIFY2(writeSampleDatabase(u16(path), &error), qPrintable(qs(error)));
        if (kind == QLatin1String("locked")) {
            QCOMPARE(::chmod(QFile::encodeName(folder).constData(), 0), 0);
            locked_ << folder;
        }
    } else if (kind == QLatin1String("link") || kind == QLatin1String("dangling")) {
        const QString target =
            root_ + (kind == QLatin1String("link") ? QStringLiteral("/elsewhere/real.MDB")
                                                   : QStringLiteral("/nowhere.MDB"));
        if (kind == QLatin1String("link"))
            QVERIFY2(writeSampleDatabase(u16(target), &error), qPrintable(qs(error)));
        QVERIFY(QDir().mkpath(QFileInfo(path).path()));
        QVERIFY(QFile::link(target, path));
    } else {
        QFAIL(qPrintable(QStringLiteral("unknown layout step %1").arg(step)));
    }
}

void XdgDataFolderTest::lookup_data() {
    // "NAME=value" sets a variable (to an empty text too), "NAME" unsets it.
    QTest::addColumn<QStringList>("environment");
    QTest::addColumn<QStringList>("layout"); // see lay()
    QTest::addColumn<QString>("folder");     // "": no folder
    QTest::addColumn<int>("open"); // the code of opening the database there; -1: not tried

    // What the lookup has always done; no entry holds the database in these rows.
    QTest::newRow("the first of several")
        << QStringList{"XDG_DATA_DIRS=@/a:@/b"} << QStringList{} << "@/a" << -1;
    QTest::newRow("relative entries are skipped")
        << QStringList{"XDG_DATA_DIRS=rel/x:@/b"} << QStringList{} << "@/b" << -1;
    QTest::newRow("cleaned as the platform reports it")
        << QStringList{"XDG_DATA_DIRS=@//a/../c/:@/b"} << QStringList{} << "@/c" << -1;
    QTest::newRow("unset: the platform's default")
        << QStringList{"XDG_DATA_DIRS"} << QStringList{} << "/usr/local/share" << -1;
    QTest::newRow("empty: the platform's default")
        << QStringList{"XDG_DATA_DIRS="} << QStringList{} << "/usr/local/share" << -1;
    QTest::newRow("nothing absolute: no folder")
        << QStringList{"XDG_DATA_DIRS=rel/x:rel/y"} << QStringList{} << "" << -1;
    QTest::newRow("the user's own data folder (XDG_DATA_HOME) is skipped, even holding the file")
        << QStringList{"XDG_DATA_HOME=@/own/", "XDG_DATA_DIRS=@/own:@/common"}
        << QStringList{"db:@/own"} << "@/common" << -1;
    QTest::newRow("the user's own data folder (~/.local/share) is skipped")
        << QStringList{"XDG_DATA_HOME", "HOME=@/home", "XDG_DATA_DIRS=@/home/.local/share:@/common"}
        << QStringList{"db:@/home/.local/share"} << "@/common" << -1;

    // The first folder that holds the database.
    QTest::newRow("three folders, the file in the second: the second")
        << QStringList{"XDG_DATA_DIRS=@/a:@/b:@/c"} << QStringList{"db:@/b", "db:@/c"} << "@/b"
        << 0;
    QTest::newRow("three folders, none holds the file: the first (whose open fails)")
        << QStringList{"XDG_DATA_DIRS=@/a:@/b:@/c"} << QStringList{"dir:@/a", "dir:@/b", "dir:@/c"}
        << "@/a" << SQLITE_CANTOPEN;
    QTest::newRow("a desktop session's folder in front, the file in the second")
        << QStringList{"XDG_DATA_DIRS=@/usr/share/gnome:@/usr/local/share/:@/usr/share/"}
        << QStringList{"dir:@/usr/share/gnome", "db:@/usr/local/share", "db:@/usr/share"}
        << "@/usr/local/share" << 0;
    QTest::newRow("a folder that cannot be read (no permission at all) is skipped")
        << QStringList{"XDG_DATA_DIRS=@/a:@/b"} << QStringList{"locked:@/a", "db:@/b"} << "@/b"
        << 0;
    QTest::newRow("a folder that cannot be read, and none other holds the file: the first")
        << QStringList{"XDG_DATA_DIRS=@/a:@/b"} << QStringList{"locked:@/a", "dir:@/b"} << "@/a"
        << -1;
    QTest::newRow("empty entries are skipped")
        << QStringList{"XDG_DATA_DIRS=:@/a::@/b:"} << QStringList{"db:@/b"} << "@/b" << 0;
    QTest::newRow("empty entries before the first absolute one")
        << QStringList{"XDG_DATA_DIRS=::@/a:@/b"} << QStringList{} << "@/a" << -1;
    QTest::newRow("only empty entries: no folder (not the default)")
        << QStringList{"XDG_DATA_DIRS=::"} << QStringList{} << "" << -1;
    QTest::newRow("a symbolic link to a database elsewhere is found")
        << QStringList{"XDG_DATA_DIRS=@/a:@/b"} << QStringList{"dir:@/a", "link:@/b"} << "@/b" << 0;
    QTest::newRow("a dangling link counts as present; its open fails")
        << QStringList{"XDG_DATA_DIRS=@/a:@/b"} << QStringList{"dangling:@/a", "db:@/b"} << "@/a"
        << SQLITE_CANTOPEN;
}

void XdgDataFolderTest::lookup() {
    QFETCH(QStringList, environment);
    QFETCH(QStringList, layout);
    QFETCH(QString, folder);
    QFETCH(int, open);
    for (const QString& step : layout) {
        lay(step);
        if (QTest::currentTestFailed())
            return;
    }
    for (const QString& variable : environment) {
        const QByteArray name = variable.section(QLatin1Char('='), 0, 0).toUtf8();
        if (variable.contains(QLatin1Char('=')))
            qputenv(name.constData(), QFile::encodeName(expand(variable.section('=', 1))));
        else
            qunsetenv(name.constData());
    }
    const QString expected = expand(folder);
    if (expected == QLatin1String("/usr/local/share") &&
        !anythingAt(QStringLiteral("/usr/local/share/Varn/Halden/Halden.MDB")) &&
        anythingAt(QStringLiteral("/usr/share/Varn/Halden/Halden.MDB")))
        QSKIP("this machine has a database under /usr/share, which the default finds first");

    if (!locked_.isEmpty() && ::geteuid() == 0) {
        // Root reads every folder; an unprivileged child shows what a user sees.
        QVERIFY(::chmod(QFile::encodeName(root_).constData(), 0755) == 0);
        QCOMPARE(lookupUnprivileged(), expected);
    } else {
        QCOMPARE(shown(xdgCommonDataFolder()), expected);
        QCOMPARE(shown(kestrel::commonDataFolder()), expected);
    }
    if (open >= 0)
        QCOMPARE(openCode(expected), open);
}

// A replaced lookup wins over the Linux one (a failing one too); an empty one restores it.
void XdgDataFolderTest::replacedLookup() {
    qputenv("XDG_DATA_DIRS", QFile::encodeName(root_ + QStringLiteral("/common")));
    const std::optional<std::u16string> common = u16(root_ + QStringLiteral("/common"));
    QCOMPARE(kestrel::commonDataFolder(), common);

    setCommonDataFolderLookup([] { return std::optional<std::u16string>(u"/x/y"); });
    QCOMPARE(kestrel::commonDataFolder(), std::optional<std::u16string>(u"/x/y"));
    setCommonDataFolderLookup([] { return std::optional<std::u16string>(); });
    QCOMPARE(kestrel::commonDataFolder(), std::optional<std::u16string>());
    setCommonDataFolderLookup({});
    QCOMPARE(kestrel::commonDataFolder(), common);
}

QTEST_GUILESS_MAIN(XdgDataFolderTest)
#include "xdg_data_folder_test.moc"
