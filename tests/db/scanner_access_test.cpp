// The open and close bracket with its failure flag: each failure is reported once, the flag
// makes every later call refuse silently, a table that cannot be opened is reported with the
// error's description when a reporter for it is given, and opening what is open or closing
// what is closed succeeds.
#include "db/database_location.h"
#include "db/scanner_access.h"
#include "db/scanner_store.h"
#include "scanner_fixture.h"
#include "tools/sample_database.h"

#include <QtTest>

using namespace kestrel;
using kestrel::test::qs;
using kestrel::test::ScannerFixture;
using kestrel::test::u16;

namespace {

const QString kFailureText = QStringLiteral("数据库连接失败!");

// A folder path of exactly length characters under base (made of nested folders, each name
// short enough for the file system).
QString folderOfLength(const QString& base, int length) {
    QString folder = base;
    while (folder.size() < length) {
        const int remaining = length - int(folder.size());
        if (remaining < 2)
            return QString(); // "/x" is the shortest step; the caller checks the length
        // One part takes the rest when it fits; otherwise leave at least "/x" for the next.
        const int part = remaining - 1 <= 100 ? remaining - 1 : std::min(100, remaining - 3);
        folder += QLatin1Char('/') + QString(part, QLatin1Char('d'));
    }
    return folder;
}

// A report callback that keeps every text it is given.
std::function<void(std::u16string_view)> into(QStringList& reports) {
    return [&reports](std::u16string_view text) { reports << qs(text); };
}

// Restores the platform's folder lookup when a test ends, however it ends.
struct LookupRestorer {
    ~LookupRestorer() { setCommonDataFolderLookup({}); }
};

} // namespace

class ScannerAccessTest : public QObject {
    Q_OBJECT

  private slots:
    void openFailureIsReportedOnce_data();
    void openFailureIsReportedOnce();
    void folderLookupFailureIsSilent_data();
    void folderLookupFailureIsSilent();
    void pathLengthLimit_data();
    void pathLengthLimit();
    void openAndCloseAreIdempotent();
    void closeUserTableAfterCloseDatabase();
    void closeDatabaseWithTheFlagSetLeavesItOpen();
    void recordSetFailuresAreReportedOnce_data();
    void recordSetFailuresAreReportedOnce();
    void loginDialogsUseTheirOwnFlag();
};

void ScannerAccessTest::openFailureIsReportedOnce_data() {
    QTest::addColumn<QString>("fault");
    QTest::newRow("missing file") << "missing";
    QTest::newRow("a text file named Halden.MDB") << "text";
    QTest::newRow("held in an exclusive transaction past the time-out") << "locked";
}

// The first OpenDatabase reports the failure and sets the flag; every later operation
// refuses with 0 and reports nothing, until the flag is cleared.
void ScannerAccessTest::openFailureIsReportedOnce() {
    QFETCH(QString, fault);
    ScannerFixture fixture;
    if (fault == QLatin1String("missing")) {
        QVERIFY(QFile::remove(fixture.path()));
    } else if (fault == QLatin1String("text")) {
        QFile file(fixture.path());
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write("not a database\n");
    } else {
        fixture.exec(QStringLiteral("BEGIN EXCLUSIVE"));
    }
    QStringList reports;
    ScannerStore& store = fixture.store();
    ScannerAccess access(store, into(reports));

    QCOMPARE(access.OpenDatabase(), 0);
    QCOMPARE(reports, QStringList{kFailureText});
    QVERIFY(access.databaseFailed);
    QVERIFY(!store.database.IsOpen());

    QCOMPARE(access.OpenDatabase(), 0);
    QCOMPARE(access.OpenUserTable(), 0);
    QCOMPARE(access.OpenSwitchTable(), 0);
    QCOMPARE(access.CloseUserTable(), 0);
    QCOMPARE(access.CloseDatabase(), 0);
    QCOMPARE(reports, QStringList{kFailureText});
    QVERIFY(!QFileInfo(fixture.path()).isDir());
    if (fault == QLatin1String("missing"))
        QVERIFY(!QFileInfo::exists(fixture.path()));
    if (fault == QLatin1String("locked"))
        fixture.exec(QStringLiteral("ROLLBACK"));

    // Cleared as the dialogs clear it: the next call tries again and reports again.
    access.databaseFailed = false;
    QCOMPARE(access.OpenDatabase(), fault == QLatin1String("locked") ? 1 : 0);
    QCOMPARE(reports.size(), fault == QLatin1String("locked") ? 1 : 2);
}

void ScannerAccessTest::folderLookupFailureIsSilent_data() {
    QTest::addColumn<bool>("replaceLookup");
    QTest::addColumn<QByteArray>("dataDirs");
    QTest::newRow("the lookup fails") << true << QByteArray();
    QTest::newRow("no absolute folder in XDG_DATA_DIRS") << false << QByteArray("relative/share");
}

// A failed folder lookup returns 0 with no message and the flag clear; the next call tries
// again and succeeds once the lookup works.
void ScannerAccessTest::folderLookupFailureIsSilent() {
    QFETCH(bool, replaceLookup);
    QFETCH(QByteArray, dataDirs);
    ScannerFixture fixture;
    const LookupRestorer restorer;
    if (replaceLookup)
        setCommonDataFolderLookup([] { return std::optional<std::u16string>(); });
    else
        qputenv("XDG_DATA_DIRS", dataDirs);
    QStringList reports;
    ScannerStore& store = fixture.store();
    ScannerAccess access(store, into(reports));

    QCOMPARE(access.OpenDatabase(), 0);
    QCOMPARE(access.OpenDatabase(), 0);
    QCOMPARE(reports, QStringList());
    QVERIFY(!access.databaseFailed);
    QVERIFY(!store.database.IsOpen());

    setCommonDataFolderLookup({});
    qputenv("XDG_DATA_DIRS", QFile::encodeName(fixture.folder()));
    QCOMPARE(access.OpenDatabase(), 1);
    QVERIFY(store.database.IsOpen());
    QCOMPARE(access.CloseDatabase(), 1);
}

void ScannerAccessTest::pathLengthLimit_data() {
    QTest::addColumn<int>("folderLength");
    QTest::addColumn<bool>("trailingSlash");
    QTest::addColumn<bool>("fromXdg"); // the Linux lookup reports it, not a replaced one
    QTest::addColumn<int>("result");
    QTest::newRow("236-character folder: a 259-character path opens") << 236 << false << false << 1;
    QTest::newRow("236 characters and a trailing '/' opens too") << 236 << true << false << 1;
    QTest::newRow("237-character folder: a 260-character path fails") << 237 << false << false << 0;
    QTest::newRow("far longer folder fails") << 400 << false << false << 0;
    QTest::newRow("236 characters and a trailing '/' in XDG_DATA_DIRS opens")
        << 236 << true << true << 1;
    QTest::newRow("237-character folder in XDG_DATA_DIRS fails") << 237 << false << true << 0;
}

// A database file really lies under each folder, so only the length of the path decides:
// up to 259 characters it opens; one more and it counts as a database that cannot be opened.
void ScannerAccessTest::pathLengthLimit() {
    QFETCH(int, folderLength);
    QFETCH(bool, trailingSlash);
    QFETCH(bool, fromXdg);
    QFETCH(int, result);
    ScannerFixture fixture;
    const LookupRestorer restorer;
    const QString folder = folderOfLength(fixture.folder(), folderLength);
    QCOMPARE(folder.size(), folderLength);
    QVERIFY(writeSampleDatabase(databasePathIn(u16(folder)), nullptr));
    QCOMPARE(databasePathIn(u16(folder)).size(), std::size_t(folderLength + 23));
    const QString reported = trailingSlash ? folder + QLatin1Char('/') : folder;
    if (fromXdg)
        qputenv("XDG_DATA_DIRS", QFile::encodeName(reported));
    else
        setCommonDataFolderLookup(
            [reported] { return std::optional<std::u16string>(u16(reported)); });
    // The Linux lookup reports the folder cleaned, without the trailing '/'.
    QCOMPARE(commonDataFolder(), std::optional<std::u16string>(u16(fromXdg ? folder : reported)));
    QStringList reports;
    ScannerStore& store = fixture.store();
    ScannerAccess access(store, into(reports));

    QCOMPARE(access.OpenDatabase(), result);
    QCOMPARE(store.database.IsOpen(), result == 1);
    QCOMPARE(access.databaseFailed, result == 0);
    QCOMPARE(reports, result == 1 ? QStringList() : QStringList{kFailureText});
    store.database.Close();
}

void ScannerAccessTest::openAndCloseAreIdempotent() {
    ScannerFixture fixture;
    QStringList reports;
    ScannerStore& store = fixture.store();
    ScannerAccess access(store, into(reports));

    QCOMPARE(access.CloseUserTable(), 1);
    QCOMPARE(access.CloseDatabase(), 1);
    QCOMPARE(access.OpenDatabase(), 1);
    QCOMPARE(access.OpenDatabase(), 1);
    QCOMPARE(access.OpenUserTable(), 1);
    QCOMPARE(access.OpenUserTable(), 1);
    QCOMPARE(access.OpenSwitchTable(), 1);
    QVERIFY(store.userSet.IsOpen() && store.switchSet.IsOpen());
    QCOMPARE(access.CloseUserTable(), 1);
    QCOMPARE(access.CloseUserTable(), 1);
    QVERIFY(!store.userSet.IsOpen() && store.switchSet.IsOpen());
    QCOMPARE(access.CloseSwitchTable(), 1);
    QCOMPARE(access.CloseSwitchTable(), 1);
    QCOMPARE(access.CloseDatabase(), 1);
    QCOMPARE(access.CloseDatabase(), 1);
    QVERIFY(!store.database.IsOpen());
    QCOMPARE(reports, QStringList());
    QVERIFY(!access.databaseFailed);
}

void ScannerAccessTest::closeUserTableAfterCloseDatabase() {
    ScannerFixture fixture;
    ScannerStore& store = fixture.store();
    ScannerAccess access(store, [](std::u16string_view) {});
    QCOMPARE(access.OpenDatabase(), 1);
    QCOMPARE(access.OpenUserTable(), 1);
    QCOMPARE(access.OpenSwitchTable(), 1);
    QCOMPARE(access.CloseDatabase(), 1);
    QVERIFY(!store.userSet.IsOpen());
    QVERIFY(!store.switchSet.IsOpen());
    QCOMPARE(access.CloseUserTable(), 1);
    QCOMPARE(access.CloseSwitchTable(), 1);
}

void ScannerAccessTest::closeDatabaseWithTheFlagSetLeavesItOpen() {
    ScannerFixture fixture;
    QStringList reports;
    ScannerStore& store = fixture.store();
    ScannerAccess access(store, into(reports));
    QCOMPARE(access.OpenDatabase(), 1);
    QCOMPARE(access.OpenUserTable(), 1);
    access.databaseFailed = true;

    QCOMPARE(access.CloseUserTable(), 0);
    QCOMPARE(access.CloseDatabase(), 0);
    QVERIFY(store.userSet.IsOpen());
    QVERIFY(store.database.IsOpen());
    QCOMPARE(reports, QStringList());

    access.databaseFailed = false;
    QCOMPARE(access.CloseUserTable(), 1);
    QCOMPARE(access.CloseDatabase(), 1);
    QVERIFY(!store.database.IsOpen());
}

void ScannerAccessTest::recordSetFailuresAreReportedOnce_data() {
    QTest::addColumn<bool>("withTableReport");
    QTest::newRow("the main window's bracket reports") << true;
    QTest::newRow("without a table reporter it stays silent") << false;
}

// A record set that cannot be opened (its table is gone, or the database is closed) sets the
// flag and, when a table reporter is given, shows the error's Chinese description through it
// (never through the connection-failure report); later opens refuse without a word.
void ScannerAccessTest::recordSetFailuresAreReportedOnce() {
    QFETCH(bool, withTableReport);
    ScannerFixture fixture;
    QStringList reports;
    QStringList tableReports;
    ScannerStore& store = fixture.store();
    ScannerAccess access(store, into(reports),
                         withTableReport ? into(tableReports) : FailureReport());

    QCOMPARE(access.OpenUserTable(), 0); // the database is closed
    QVERIFY(access.databaseFailed);
    QCOMPARE(tableReports.size(), withTableReport ? 1 : 0);
    if (withTableReport)
        QVERIFY2(tableReports.first().startsWith(QStringLiteral("数据库")),
                 qPrintable(tableReports.first()));
    tableReports.clear();
    access.databaseFailed = false;

    QCOMPARE(access.OpenDatabase(), 1);
    fixture.exec(QStringLiteral("DROP TABLE Switch"));
    QCOMPARE(access.OpenSwitchTable(), 0);
    QVERIFY(access.databaseFailed);
    QVERIFY(!store.switchSet.IsOpen());
    QCOMPARE(access.OpenUserTable(), 0);
    QVERIFY(!store.userSet.IsOpen());
    QCOMPARE(access.OpenSwitchTable(), 0);
    QCOMPARE(reports, QStringList());
    QCOMPARE(tableReports, withTableReport ? QStringList{QStringLiteral(
                                                 "数据库中缺少程序所需的表或列，请联系扫描仪厂商。"
                                                 "(SQLITE_ERROR: no such table: Switch)")}
                                           : QStringList());
    store.database.Close();
}

void ScannerAccessTest::loginDialogsUseTheirOwnFlag() {
    ScannerFixture fixture;
    ScannerStore& store = fixture.store();
    ScannerAccess access(store, [](std::u16string_view) {});
    QCOMPARE(access.OpenDatabase(), 1);
    bool loginFailed = false;
    bool modifyFailed = false;

    QCOMPARE(openRecordset(store.loginSet, loginFailed, kLoginStatement), 1);
    QCOMPARE(openRecordset(store.loginModifySet, modifyFailed, kLoginStatement), 1);
    QVERIFY(store.loginSet.IsOpen() && store.loginModifySet.IsOpen());
    QCOMPARE(closeRecordset(store.loginSet, loginFailed), 1);
    QVERIFY(!store.loginSet.IsOpen() && store.loginModifySet.IsOpen());

    QCOMPARE(openRecordset(store.loginSet, loginFailed, u"Select * from 不存在"), 0);
    QVERIFY(loginFailed);
    QVERIFY(!modifyFailed);
    QVERIFY(!access.databaseFailed);
    QCOMPARE(openRecordset(store.loginSet, loginFailed, kLoginStatement), 0);
    QCOMPARE(closeRecordset(store.loginModifySet, modifyFailed), 1);
    QCOMPARE(closeRecordset(store.loginModifySet, loginFailed), 0);
    store.database.Close();
}

QTEST_GUILESS_MAIN(ScannerAccessTest)
#include "scanner_access_test.moc"
