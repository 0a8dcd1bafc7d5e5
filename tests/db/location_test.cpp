// Where the database file is looked for: the common data folder from the installed lookup (a
// test's replacement in front of the platform's) and the fixed path under it. The Linux lookup
// itself, through XDG_DATA_DIRS, is tested in tests/linux.
#include "db/database_location.h"
#include "qt_u16.h"

#include <QtTest>

using namespace kestrel;
using kestrel::test::qs;
using kestrel::test::u16;

class LocationTest : public QObject {
    Q_OBJECT

  private slots:
    void cleanup();
    void replacedLookup();
    void databasePathIn_data();
    void databasePathIn();
};

void LocationTest::cleanup() {
    setCommonDataFolderLookup({});
    setPlatformDataFolderLookup({});
}

// Without a platform lookup there is no folder; a replacement wins over the platform's lookup
// (a failing one too), and an empty replacement gives the platform's lookup back.
void LocationTest::replacedLookup() {
    QCOMPARE(kestrel::commonDataFolder(), std::optional<std::u16string>());
    setPlatformDataFolderLookup([] { return std::optional<std::u16string>(u"/srv/common"); });
    QCOMPARE(kestrel::commonDataFolder(), std::optional<std::u16string>(u"/srv/common"));

    setCommonDataFolderLookup([] { return std::optional<std::u16string>(u"/x/y"); });
    QCOMPARE(kestrel::commonDataFolder(), std::optional<std::u16string>(u"/x/y"));
    setCommonDataFolderLookup([] { return std::optional<std::u16string>(); });
    QCOMPARE(kestrel::commonDataFolder(), std::optional<std::u16string>());
    setCommonDataFolderLookup({});
    QCOMPARE(kestrel::commonDataFolder(), std::optional<std::u16string>(u"/srv/common"));
}

void LocationTest::databasePathIn_data() {
    QTest::addColumn<QString>("folder");
    QTest::addColumn<QString>("path");
    QTest::newRow("plain") << "/usr/local/share"
                           << "/usr/local/share/Varn/Halden/Halden.MDB";
    QTest::newRow("one trailing '/' dropped") << "/srv/a/"
                                              << "/srv/a/Varn/Halden/Halden.MDB";
    QTest::newRow("nothing else changed") << "/srv//a/./"
                                          << "/srv//a/./Varn/Halden/Halden.MDB";
    QTest::newRow("root") << "/"
                          << "/Varn/Halden/Halden.MDB";
    QTest::newRow("CJK folder") << "/数据"
                                << "/数据/Varn/Halden/Halden.MDB";
}

void LocationTest::databasePathIn() {
    QFETCH(QString, folder);
    QFETCH(QString, path);
    QCOMPARE(qs(kestrel::databasePathIn(u16(folder))), path);
}

QTEST_GUILESS_MAIN(LocationTest)
#include "location_test.moc"
