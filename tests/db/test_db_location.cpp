// Where the database file is looked for: the common data folder from the platform's lookup
// and the fixed path under it.
#include "db/database_location.h"

#include <QStandardPaths>
#include <QtTest>

using namespace kestrel;

// Checks how the common data folder is chosen from XDG_DATA_DIRS or from a replaced lookup, and
// how the database path is built under a folder. init and cleanup save and restore the variable,
// and cleanup also drops any replaced lookup, so rows cannot leak into one another.
class LocationTest : public QObject {
    Q_OBJECT

  private slots:
    void init();
    void cleanup();
    void commonDataFolder_data();
    void commonDataFolder();
    void replacedLookup();
    void databasePathIn_data();
    void databasePathIn();

  private:
    // Kept apart from dataDirs_ because qgetenv gives an empty array both when the variable is
    // unset and when it is set empty, and the two must be restored differently.
    bool hadDataDirs_ = false;
    QByteArray dataDirs_;
};

void LocationTest::init() {
    hadDataDirs_ = qEnvironmentVariableIsSet("XDG_DATA_DIRS");
    dataDirs_ = qgetenv("XDG_DATA_DIRS");
}

void LocationTest::cleanup() {
    setCommonDataFolderLookup({});
    if (hadDataDirs_)
        qputenv("XDG_DATA_DIRS", dataDirs_);
    else
        qunsetenv("XDG_DATA_DIRS");
}

void LocationTest::commonDataFolder_data() {
    QTest::addColumn<bool>("set");
    QTest::addColumn<QByteArray>("dataDirs");
    QTest::addColumn<QString>("folder"); // empty: the lookup fails
    // Only the first usable entry counts; later ones are ignored.
    QTest::newRow("the first of several") << true << QByteArray("/srv/a:/srv/b") << "/srv/a";
    QTest::newRow("relative entries are skipped") << true << QByteArray("rel/x:/srv/b") << "/srv/b";
    // "/srv//a/../c/" becomes "/srv/c": the doubled slash is collapsed, "a/.." is removed and the
    // trailing '/' is dropped.
    QTest::newRow("cleaned as the platform reports it")
        << true << QByteArray("/srv//a/../c/:/srv/b") << "/srv/c";
    // An unset and an empty variable both give the same default folder.
    QTest::newRow("unset: the platform's default") << false << QByteArray() << "/usr/local/share";
    QTest::newRow("empty: the platform's default") << true << QByteArray() << "/usr/local/share";
    // When no entry is absolute the lookup gives no value instead of an empty folder.
    QTest::newRow("nothing absolute: no folder") << true << QByteArray("rel/x:rel/y") << "";
}

void LocationTest::commonDataFolder() {
    QFETCH(bool, set);
    QFETCH(QByteArray, dataDirs);
    QFETCH(QString, folder);
    if (set)
        qputenv("XDG_DATA_DIRS", dataDirs);
    else
        qunsetenv("XDG_DATA_DIRS");
    const std::optional<QString> found = kestrel::commonDataFolder();
    QCOMPARE(found.value_or(QString()), folder);
    // An empty expected folder must mean no value at all, not an empty string.
    QCOMPARE(found.has_value(), !folder.isEmpty());
}

// The user's own data folder is never the common one, even when XDG_DATA_DIRS names it.
void LocationTest::replacedLookup() {
    // The user's own data folder is listed first, so the second entry proves that the first was
    // skipped.
    const QString own = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    qputenv("XDG_DATA_DIRS", QFile::encodeName(own + QStringLiteral(":/srv/common")));
    QCOMPARE(kestrel::commonDataFolder(), std::optional<QString>(QStringLiteral("/srv/common")));

    // A replaced lookup ignores XDG_DATA_DIRS, and a lookup that yields nothing is passed through
    // as no folder.
    setCommonDataFolderLookup([] { return std::optional<QString>(QStringLiteral("/x/y")); });
    QCOMPARE(kestrel::commonDataFolder(), std::optional<QString>(QStringLiteral("/x/y")));
    setCommonDataFolderLookup([] { return std::optional<QString>(); });
    QCOMPARE(kestrel::commonDataFolder(), std::optional<QString>());
    // An empty function restores the platform lookup, which reads the variable again.
    setCommonDataFolderLookup({});
    QCOMPARE(kestrel::commonDataFolder(), std::optional<QString>(QStringLiteral("/srv/common")));
}

void LocationTest::databasePathIn_data() {
    QTest::addColumn<QString>("folder");
    QTest::addColumn<QString>("path");
    QTest::newRow("plain") << "/usr/local/share"
                           << "/usr/local/share/Varn/Halden/Halden.MDB";
    // databasePathIn removes a single trailing '/' before adding "/Varn/Halden/Halden.MDB", so
    // "/srv/a/" gives "/srv/a/Varn/Halden/Halden.MDB".
    QTest::newRow("one trailing '/' dropped") << "/srv/a/"
                                              << "/srv/a/Varn/Halden/Halden.MDB";
    // Only that last '/' is removed; "//" and "./" stay as they are.
    QTest::newRow("nothing else changed") << "/srv//a/./"
                                          << "/srv//a/./Varn/Halden/Halden.MDB";
    // The root "/" loses its slash, so the path starts at the appended part.
    QTest::newRow("root") << "/"
                          << "/Varn/Halden/Halden.MDB";
    QTest::newRow("CJK folder") << "/数据"
                                << "/数据/Varn/Halden/Halden.MDB";
}

void LocationTest::databasePathIn() {
    QFETCH(QString, folder);
    QFETCH(QString, path);
    QCOMPARE(kestrel::databasePathIn(folder), path);
}

QTEST_GUILESS_MAIN(LocationTest)
#include "test_db_location.moc"
