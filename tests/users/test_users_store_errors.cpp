// What the administrator meets when the file misbehaves under the real window: a list fill
// cut short keeps what it read; a file locked by another program, a read-only file and a table
// taken away each give a Chinese message that says what is wrong and what to do; after a write
// that failed, the window shows what the file holds and stays usable; a row another program
// deletes while a handler reads the table is never an error.
#include "db/scanner_store.h"
#include "sim/install_simulated_reader.h"
#include "ui/dispatch.h"
#include "users_test_support.h"

#include <QCheckBox>
#include <QFile>
#include <QLineEdit>
#include <QtTest>
#include <cstring>
#include <fcntl.h>
#include <functional>
#include <limits>
#include <linux/fs.h>
#include <optional>
#include <sqlite3.h>
#include <sys/ioctl.h>
#include <unistd.h>
#include <utility>

using namespace kestrel;
using namespace kestrel::test;

namespace {

const QStringList kFive{"a", "b", "c", "d", "e"};

bool isChecked(const CKestrelDlg& dialog) {
    return qtControlAs<QCheckBox>(dialog, CKestrelDlg::SwitchBox)->isChecked();
}

QString status(const CKestrelDlg& dialog) {
    return qs(dialog.GetDlgItemText(CKestrelDlg::StatusLine));
}

// Makes the store's connection fail with SQLITE_INTERRUPT when the list's reading cursor
// reaches row `rows` (0-based): the engine asks the progress handler also as a step returns
// its row, so the step that would deliver that row fails, and the rows before it were read.
class InterruptAfterRows {
  public:
    InterruptAfterRows(sqlite3* db, int rows) : db_(db), left_(rows + 1), interrupt_(rows == 0) {
        sqlite3_trace_v2(db_, SQLITE_TRACE_ROW, &InterruptAfterRows::onRow, this);
        sqlite3_progress_handler(db_, 1, &InterruptAfterRows::onProgress, this);
    }
    ~InterruptAfterRows() {
        sqlite3_progress_handler(db_, 0, nullptr, nullptr);
        sqlite3_trace_v2(db_, 0, nullptr, nullptr);
    }

  private:
    static int onRow(unsigned, void* self, void* statement, void*) {
        auto* me = static_cast<InterruptAfterRows*>(self);
        const char* sql = sqlite3_sql(static_cast<sqlite3_stmt*>(statement));
        if (sql && std::strncmp(sql, "SELECT rowid, ", 14) == 0 && --me->left_ <= 0)
            me->interrupt_ = true;
        return 0;
    }
    static int onProgress(void* self) { return static_cast<InterruptAfterRows*>(self)->interrupt_; }

    sqlite3* db_;
    int left_;
    bool interrupt_;
};

// Another program deletes one row as the store starts its n-th statement on a connection it
// opens from now on, or at the first start after it where the write can land: the moment
// before one of our statements runs is where another program's commit really comes between
// two of our reads. Its busy time-out is 0 meanwhile, so a write our read lock holds off
// fails at once.
struct DeleteOutcome {
    int started = 0;     // statements the store started
    bool landed = false; // the other program's delete took a row away
};

class DeleteAtStatement {
  public:
    DeleteAtStatement(sqlite3* other, int n, const char* deleteSql)
        : other_(other), n_(n), deleteSql_(deleteSql) {
        current_ = this;
        sqlite3_busy_timeout(other_, 0);
        sqlite3_auto_extension(reinterpret_cast<void (*)()>(&DeleteAtStatement::onOpen));
    }
    ~DeleteAtStatement() {
        sqlite3_cancel_auto_extension(reinterpret_cast<void (*)()>(&DeleteAtStatement::onOpen));
        if (ScannerDatabase.IsOpen())
            sqlite3_trace_v2(ScannerDatabase.handle(), 0, nullptr, nullptr);
        sqlite3_busy_timeout(other_, Database::kBusyTimeoutMs);
        current_ = nullptr;
    }
    DeleteOutcome outcome() const { return {started_, landed_}; }

  private:
    static int onOpen(sqlite3* db, const char**, const void*) {
        sqlite3_trace_v2(db, SQLITE_TRACE_STMT, &DeleteAtStatement::onStatement, current_);
        return SQLITE_OK;
    }
    static int onStatement(unsigned, void* self, void*, void*) {
        auto* me = static_cast<DeleteAtStatement*>(self);
        if (++me->started_ >= me->n_ && !me->landed_ &&
            sqlite3_exec(me->other_, me->deleteSql_, nullptr, nullptr, nullptr) == SQLITE_OK)
            me->landed_ = sqlite3_changes(me->other_) > 0;
        return 0;
    }

    static inline DeleteAtStatement* current_ = nullptr;
    sqlite3* other_;
    int n_;
    const char* deleteSql_;
    int started_ = 0;
    bool landed_ = false;
};

const char* const kDeleteA = "DELETE FROM USER WHERE 用户名='a'";
const char* const kDeleteC = "DELETE FROM USER WHERE 用户名='c'";

// Runs scenario(n, outcome) once with the other program never writing, to count the
// statements the scenario starts, then once for each of those moments. At least one run must
// see the other program's delete land, or the test proved nothing.
void everyMomentOfTheOtherDelete(const std::function<void(int, DeleteOutcome&)>& scenario) {
    DeleteOutcome outcome;
    scenario(std::numeric_limits<int>::max(), outcome);
    QVERIFY(outcome.started > 0 && !outcome.landed);
    const int statements = outcome.started;
    int landedRuns = 0;
    for (int n = 1; n <= statements && !QTest::currentTestFailed(); ++n) {
        outcome = {};
        scenario(n, outcome);
        landedRuns += outcome.landed ? 1 : 0;
    }
    QVERIFY(landedRuns > 0);
}

// The file made unwritable for this process, even for root (whom permissions do not stop):
// the immutable attribute where the file system has it, else the permission bits.
class ReadOnlyFile {
  public:
    explicit ReadOnlyFile(const QString& path) : path_(QFile::encodeName(path)) {
        if (geteuid() != 0) {
            ok_ = QFile::setPermissions(path, QFile::ReadOwner | QFile::ReadGroup);
            return;
        }
        const int fd = ::open(path_.constData(), O_RDONLY);
        int flags = 0;
        if (fd >= 0 && ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0) {
            flags |= FS_IMMUTABLE_FL;
            ok_ = immutable_ = ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0;
        }
        if (fd >= 0)
            ::close(fd);
    }
    ~ReadOnlyFile() {
        if (immutable_) {
            const int fd = ::open(path_.constData(), O_RDONLY);
            int flags = 0;
            if (fd >= 0 && ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0) {
                flags &= ~FS_IMMUTABLE_FL;
                ioctl(fd, FS_IOC_SETFLAGS, &flags);
            }
            if (fd >= 0)
                ::close(fd);
        } else if (ok_) {
            QFile::setPermissions(QFile::decodeName(path_), QFile::ReadOwner | QFile::WriteOwner);
        }
    }
    bool ok() const { return ok_; }

  private:
    QByteArray path_;
    bool ok_ = false;
    bool immutable_ = false;
};

} // namespace

class TestUsersStoreErrors : public QObject {
    Q_OBJECT
  private slots:
    void cleanup() { QTRY_VERIFY(visibleTopLevels().isEmpty()); }

    // A store error part-way through the fill keeps the items read before it, item i still
    // row i, and the dispatch shows the error.
    void fillKeepsWhatItRead_data() {
        QTest::addColumn<int>("failingRow");
        QTest::newRow("at the first row") << 0;
        QTest::newRow("at row 2 of 5") << 2;
        QTest::newRow("at the last row") << 4;
    }
    void fillKeepsWhatItRead() {
        QFETCH(int, failingRow);
        ScannerFixture fixture;
        insertUsers(fixture, kFive);
        MessageRecorder recorder;
        CKestrelDlg dialog;
        runModal(dialog, [&] {
            QCOMPARE(listTexts(dialog), kFive);
            QVERIFY(dialog.OpenDatabase() && dialog.OpenUserTable());
            {
                const InterruptAfterRows interrupt(ScannerDatabase.handle(), failingRow);
                dispatchHandler(&dialog, [&] { dialog.FillUserList(); });
            }
            QCOMPARE(listTexts(dialog), kFive.mid(0, failingRow));
            QCOMPARE(describe(recorder.boxes),
                     QStringList{QStringLiteral("framework:stop|数据库操作被中断，请再试一次。"
                                                "(SQLITE_INTERRUPT: interrupted)")});
            dialog.CloseUserTable();
            dialog.CloseDatabase();
        });
    }

    // Another program deletes row "c" while "d" is being deleted, at every moment between
    // two of the handler's statements in turn: the handler never fails on the row that went,
    // and deletes "d" after its confirmation.
    void otherProgramDeletesDuringDeleteOne() {
        everyMomentOfTheOtherDelete([](int n, DeleteOutcome& outcome) {
            ScannerFixture fixture;
            insertUsers(fixture, kFive);
            MessageRecorder recorder;
            CKestrelDlg dialog;
            runModal(dialog, [&] {
                QVERIFY(clickItem(dialog, 3));
                recorder.boxes.clear();
                recorder.answers = {IDOK};
                {
                    const DeleteAtStatement other(fixture.otherConnection(), n, kDeleteC);
                    QVERIFY(clickControl(dialog, CKestrelDlg::DeleteButton));
                    outcome = other.outcome();
                }
                QCOMPARE(describe(recorder.boxes),
                         QStringList{QStringLiteral("删除用户|您确定要删除该用户吗？|OK/Cancel")});
                QVERIFY(!dialog.databaseFailed);
            });
            QCOMPARE(storedNames(fixture), outcome.landed ? (QStringList{"a", "b", "e"})
                                                          : (QStringList{"a", "b", "c", "e"}));
        });
    }

    // The first row goes at any moment of the fill at start-up: no error, and the list shows
    // what the file holds.
    void otherProgramDeletesDuringTheFill() {
        everyMomentOfTheOtherDelete([](int n, DeleteOutcome& outcome) {
            ScannerFixture fixture;
            insertUsers(fixture, kFive);
            MessageRecorder recorder;
            CKestrelDlg dialog;
            const DeleteAtStatement other(fixture.otherConnection(), n, kDeleteA);
            runModal(dialog, [&] {
                outcome = other.outcome();
                QCOMPARE(describe(recorder.boxes), QStringList());
                QCOMPARE(listTexts(dialog), storedNames(fixture));
            });
        });
    }

    // Another program holds the write lock past the busy time-out: the click's write gives
    // the Chinese text for a locked file, the check box goes back, and once the lock is gone
    // the next click stores.
    void lockedFile() {
        ScannerFixture fixture;
        MessageRecorder recorder;
        CKestrelDlg dialog;
        runModal(dialog, [&] {
            recorder.boxes.clear();
            fixture.exec(QStringLiteral("BEGIN IMMEDIATE"));
            QVERIFY(clickControl(dialog, CKestrelDlg::SwitchBox));
            QCOMPARE(
                describe(recorder.boxes),
                QStringList{QStringLiteral("framework:stop|数据库文件已被其他程序锁定，请稍后再试。"
                                           "(SQLITE_BUSY: database is locked)")});
            QVERIFY(isChecked(dialog));
            QCOMPARE(status(dialog), QStringLiteral("指纹功能已开启!"));
            fixture.exec(QStringLiteral("COMMIT"));
            QCOMPARE(switchRows(fixture), QVariantList{QStringLiteral("open")});
            QVERIFY(clickControl(dialog, CKestrelDlg::SwitchBox));
            QVERIFY(!isChecked(dialog));
            QCOMPARE(switchRows(fixture), QVariantList{QStringLiteral("close")});
        });
    }

    // A file this user may not write: the switch, delete one, delete all and add each show
    // the Chinese text for a read-only file and leave the window matching the file.
    void readOnlyFile() {
        ScannerFixture fixture;
        insertUsers(fixture, QStringList{"a", "b"});
        installSimulatedReader(SimScript{});
        MessageRecorder recorder;
        RecordingSleeper pauses;
        const ReadOnlyFile readOnly(fixture.path());
        if (!readOnly.ok())
            QSKIP("this file system cannot make the test's file unwritable for this user");
        const QString readOnlyText = QStringLiteral(
            "framework:stop|数据库文件不能写入：当前用户需要对数据库文件及其所在文件夹的写入权限。"
            "(SQLITE_READONLY: attempt to write a readonly database)");
        CKestrelDlg dialog;
        runModal(dialog, [&] {
            QCOMPARE(listTexts(dialog), (QStringList{"a", "b"}));

            QVERIFY(clickControl(dialog, CKestrelDlg::SwitchBox));
            QCOMPARE(describe(recorder.boxes), QStringList{readOnlyText});
            QVERIFY(isChecked(dialog));
            QCOMPARE(switchRows(fixture), QVariantList{QStringLiteral("open")});

            recorder.boxes.clear();
            recorder.answers = {IDOK};
            QVERIFY(clickItem(dialog, 1));
            QVERIFY(clickControl(dialog, CKestrelDlg::DeleteButton));
            QCOMPARE(recorder.boxes.size(), 2);
            QCOMPARE(describe(recorder.boxes.last()), readOnlyText);
            QCOMPARE(listTexts(dialog), (QStringList{"a", "b"}));

            recorder.boxes.clear();
            recorder.answers = {IDOK};
            QVERIFY(clickControl(dialog, CKestrelDlg::DeleteAllButton));
            QCOMPARE(recorder.boxes.size(), 2);
            QCOMPARE(describe(recorder.boxes.last()), readOnlyText);
            QCOMPARE(listTexts(dialog), (QStringList{"a", "b"}));

            recorder.boxes.clear();
            nameEditOf(dialog)->setText(QStringLiteral("c"));
            QVERIFY(clickControl(dialog, CKestrelDlg::AddButton));
            QString addText = readOnlyText;
            addText.replace(QStringLiteral("framework:stop|"),
                            QStringLiteral("framework:warning|"));
            QCOMPARE(describe(recorder.boxes), QStringList{addText});
            QCOMPARE(status(dialog), QStringLiteral("注册失败!"));
            QCOMPARE(listTexts(dialog), (QStringList{"a", "b"}));
        });
        QCOMPARE(storedNames(fixture), (QStringList{"a", "b"}));
    }

    // A fault that comes after start-up and stays for a while: every action of the window says
    // in Chinese what went wrong (once per action), none silences the next, nothing is lost,
    // and once the fault is gone the next add stores its user and the window matches the file.
    // The actions: a click in the list, delete one (after its confirmation, where it gets
    // that far), delete all, add, and the switch clicked twice.
    void everyActionSaysWhatWentWrong_data() {
        const QString missingTable =
            QStringLiteral("framework:stop|数据库中缺少程序所需的表或列，请联系扫描仪厂商。"
                           "(SQLITE_ERROR: no such table: USER)");
        const QString cannotOpen = QStringLiteral("framework:warning|数据库连接失败!");
        const QString readOnly =
            QStringLiteral("数据库文件不能写入：当前用户需要对数据库文件及其所在文件夹的写入权限。"
                           "(SQLITE_READONLY: attempt to write a readonly database)");
        const QString confirmOne = QStringLiteral("删除用户|您确定要删除该用户吗？|OK/Cancel");
        const QString confirmAll = QStringLiteral("删除用户|您确定要删除所有用户吗？|OK/Cancel");
        QTest::addColumn<QString>("fault");
        QTest::addColumn<QStringList>("boxes");
        // The switch goes off (which needs no USER) and on again, whose list fill needs it.
        QTest::newRow("no USER table")
            << "no table"
            << QStringList{missingTable, missingTable, missingTable, missingTable, missingTable};
        // Each switch click fails and the box goes back to on, so both try to switch off.
        QTest::newRow("a file that is not a database")
            << "garbage"
            << QStringList{cannotOpen, cannotOpen, cannotOpen, cannotOpen, cannotOpen, cannotOpen};
        // Reads work: the list click shows its name, then every write is refused.
        QTest::newRow("a read-only file")
            << "read-only"
            << QStringList{confirmOne,
                           QStringLiteral("framework:stop|") + readOnly,
                           confirmAll,
                           QStringLiteral("framework:stop|") + readOnly,
                           QStringLiteral("framework:warning|") + readOnly,
                           QStringLiteral("framework:stop|") + readOnly,
                           QStringLiteral("framework:stop|") + readOnly};
    }
    void everyActionSaysWhatWentWrong() {
        QFETCH(QString, fault);
        QFETCH(QStringList, boxes);
        ScannerFixture fixture;
        insertUsers(fixture, QStringList{"a", "b"});
        installSimulatedReader(SimScript{});
        MessageRecorder recorder;
        RecordingSleeper pauses;
        std::optional<ReadOnlyFile> readOnly;
        CKestrelDlg dialog;
        runModal(dialog, [&] {
            QCOMPARE(listTexts(dialog), (QStringList{"a", "b"}));
            if (fault == QLatin1String("no table")) {
                fixture.exec(QStringLiteral("ALTER TABLE USER RENAME TO USER_away"));
            } else if (fault == QLatin1String("garbage")) {
                QVERIFY(hideDatabase(fixture, true));
                QFile garbage(fixture.path());
                QVERIFY(garbage.open(QIODevice::WriteOnly));
                garbage.write(QByteArray(4096, '\x5a'));
            } else {
                readOnly.emplace(fixture.path());
                if (!readOnly->ok())
                    return; // skipped below, outside the modal run
            }
            recorder.answers = {IDOK, IDOK};
            QVERIFY(clickItem(dialog, 1));
            nameEditOf(dialog)->setText(QStringLiteral("b"));
            QVERIFY(clickControl(dialog, CKestrelDlg::DeleteButton));
            QVERIFY(clickControl(dialog, CKestrelDlg::DeleteAllButton));
            nameEditOf(dialog)->setText(QStringLiteral("c"));
            QVERIFY(clickControl(dialog, CKestrelDlg::AddButton));
            QVERIFY(clickControl(dialog, CKestrelDlg::SwitchBox));
            QVERIFY(clickControl(dialog, CKestrelDlg::SwitchBox));
            QCOMPARE(describe(recorder.boxes), boxes);
            QCOMPARE(listTexts(dialog), (QStringList{"a", "b"}));
            QVERIFY(isChecked(dialog));

            // The fault goes; the next add stores the name still in the box.
            if (fault == QLatin1String("no table")) {
                fixture.exec(QStringLiteral("ALTER TABLE USER_away RENAME TO USER"));
            } else if (fault == QLatin1String("garbage")) {
                QVERIFY(QFile::remove(fixture.path()));
                QVERIFY(hideDatabase(fixture, false));
            } else {
                readOnly.reset();
            }
            QCOMPARE(storedNames(fixture), (QStringList{"a", "b"}));
            recorder.boxes.clear();
            QCOMPARE(qs(dialog.GetDlgItemText(CKestrelDlg::NameBox)), QStringLiteral("c"));
            QVERIFY(clickControl(dialog, CKestrelDlg::AddButton));
            QVERIFY(recorder.boxes.isEmpty());
            QCOMPARE(status(dialog), QStringLiteral("注册成功!"));
            QCOMPARE(listTexts(dialog), storedNames(fixture));
            QCOMPARE(switchRows(fixture), QVariantList{QStringLiteral("open")});
        });
        if (readOnly && !readOnly->ok())
            QSKIP("this file system cannot make the test's file unwritable for this user");
        QCOMPARE(storedNames(fixture), (QStringList{"a", "b", "c"}));
    }

    // The table goes while a delete-all waits for its confirmation: the delete's failure
    // names a missing table in Chinese; nothing is deleted and the list stays.
    void tableTakenAwayDuringAHandler() {
        ScannerFixture fixture;
        insertUsers(fixture, QStringList{"a", "b"});
        MessageRecorder recorder;
        CKestrelDlg dialog;
        runModal(dialog, [&] {
            recorder.answers = {IDOK};
            recorder.onBox = [&](const RecordedBox& box) {
                if (box.buttons == BoxButtons::OkCancel)
                    fixture.exec(QStringLiteral("ALTER TABLE USER RENAME TO USER_away"));
            };
            QVERIFY(clickControl(dialog, CKestrelDlg::DeleteAllButton));
            recorder.onBox = nullptr;
            QCOMPARE(recorder.boxes.size(), 2);
            QCOMPARE(
                describe(recorder.boxes.last()),
                QStringLiteral("framework:stop|数据库中缺少程序所需的表或列，请联系扫描仪厂商。"
                               "(SQLITE_ERROR: no such table: USER)"));
            QCOMPARE(listTexts(dialog), (QStringList{"a", "b"}));
            fixture.exec(QStringLiteral("ALTER TABLE USER_away RENAME TO USER"));
        });
        QCOMPARE(storedNames(fixture), (QStringList{"a", "b"}));
    }
};

KESTREL_GUI_TEST_MAIN(TestUsersStoreErrors)
#include "test_users_store_errors.moc"
