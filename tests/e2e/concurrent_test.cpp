// Concurrent use: while a second process standing in for the scanner's software inserts,
// updates and deletes USER rows of its own and rewrites the Switch row on the same file,
// holding its locks for short times, the administrator selects users, adds users (simulated
// reader, recorded pauses) and deletes them again in the real window. Afterwards every row of
// the other process and every user the window added and kept stands as it was written, and
// the administrator saw no box other than the confirmations of the deletes: no busy error, no
// database error, no "数据库连接失败!".
#include "e2e_users.h"
#include "gui_support.h"
#include "scanner_fixture.h"
#include "sim/install_simulated_reader.h"
#include "users/main_window.h"

#include <QApplication>
#include <QLineEdit>
#include <QListWidget>
#include <QProcess>
#include <QtTest>
#include <algorithm>

using namespace kestrel;
using namespace kestrel::e2e;
using namespace kestrel::test;

namespace {

// How long the other process works; the administrator keeps going until it has finished.
constexpr int kWriterMs = 5000;
// Guards against a process or a loop that hangs; never part of what is checked.
constexpr int kGuardMs = 60000;
constexpr int kMostIterations = 2000;

const QString kConfirmDelete = QStringLiteral("删除用户|您确定要删除该用户吗？|OK/Cancel");

// The window's real name box and user list (null outside a modal run).
QLineEdit* nameEditOf(const CKestrelDlg& window) {
    return qtControlAs<QLineEdit>(window, CKestrelDlg::NameBox);
}
QListWidget* userListOf(const CKestrelDlg& window) {
    return qtControlAs<QListWidget>(window, CKestrelDlg::UserList);
}

bool clickItem(CKestrelDlg& window, int row) {
    QListWidget* list = userListOf(window);
    QListWidgetItem* item = list->item(row);
    if (item == nullptr)
        return false;
    list->scrollToItem(item);
    QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::NoModifier,
                      list->visualItemRect(item).center());
    return true;
}

void click(CKestrelDlg& window, int id) {
    QTest::mouseClick(qtControlOf(window, id), Qt::LeftButton);
}

struct AdminUser {
    UserRow row;
    bool deleted = false;
};

// What the other process reported at its end.
struct WriterReport {
    QMap<qint64, UserRow> rows;
    QStringList deleted; // names
    QString switchValue;
    QString stats;
    bool done = false;
    QStringList errors;
};

WriterReport parseReport(const QByteArray& output) {
    WriterReport report;
    for (const QString& line : QString::fromUtf8(output).split(QLatin1Char('\n'))) {
        const QString rest = line.section(QLatin1Char(' '), 1);
        if (line.startsWith(QLatin1String("ROW "))) {
            const QStringList fields = rest.split(QLatin1Char('\t'));
            report.rows.insert(fields.value(0).toLongLong(),
                               UserRow{fields.value(1), fields.value(2)});
        } else if (line.startsWith(QLatin1String("DELETED "))) {
            report.deleted << rest;
        } else if (line.startsWith(QLatin1String("SWITCH "))) {
            report.switchValue = rest;
        } else if (line.startsWith(QLatin1String("STATS "))) {
            report.stats = rest;
        } else if (line == QLatin1String("DONE")) {
            report.done = true;
        } else if (line.startsWith(QLatin1String("ERROR"))) {
            report.errors << line;
        }
    }
    return report;
}

} // namespace

class TestE2eConcurrent : public QObject {
    Q_OBJECT
  private slots:
    void cleanup() {
        QTRY_VERIFY(std::none_of(QApplication::topLevelWidgets().cbegin(),
                                 QApplication::topLevelWidgets().cend(),
                                 [](QWidget* w) { return w->isVisible(); }));
    }

    void handlersBesideTheScannersSoftware() {
        ScannerFixture fixture;
        const UserTable originals = originalUsers();
        fixture.exec(QStringLiteral("BEGIN"));
        for (const UserRow& row : originals) {
            fixture.exec(QStringLiteral("INSERT INTO USER(用户名, 指纹信息) VALUES (?, ?)"),
                         {row.name, row.templateText});
        }
        fixture.exec(QStringLiteral("COMMIT"));

        MessageRecorder recorder; // confirms every question with OK
        RecordingSleeper pauses;
        SimulatedReader& reader = installSimulatedReader(SimScript{});

        QProcess writer;
        writer.setProgram(QStringLiteral(KESTREL_E2E_SCANNER_WRITER));
        writer.setArguments({fixture.path(), QString::number(kWriterMs), QStringLiteral("6")});
        writer.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        writer.start();
        QVERIFY(writer.waitForReadyRead(kGuardMs));
        QCOMPARE(writer.readLine(), QByteArray("READY\n"));

        QList<AdminUser> admins;
        QStringList problems; // what went otherwise than planned, with where it happened
        int iterations = 0;
        CKestrelDlg window(fixture.store());
        bool ran = false;
        runModal(window, [&] {
            ran = true;
            const int listedAtStart = userListOf(window)->count();
            if (listedAtStart < originals.size())
                problems << QStringLiteral("start-up listed only %1 users").arg(listedAtStart);
            for (int k = 0; problems.isEmpty() && k < kMostIterations; ++k) {
                QCoreApplication::processEvents();
                if (writer.state() == QProcess::NotRunning && k >= 5)
                    break;
                iterations = k + 1;
                const QString where = QStringLiteral("round %1, ").arg(k);
                // The boxes one handler showed, when they are not the ones expected.
                const auto checkBoxes = [&](const QString& handler, const QStringList& expected) {
                    QStringList shown;
                    for (const RecordedBox& box : recorder.boxes)
                        shown << describe(box);
                    recorder.boxes.clear();
                    if (shown != expected)
                        problems << where + handler + QStringLiteral(" showed: ") +
                                        shown.join(QStringLiteral(" / "));
                };

                // Select another of the users the scanner's software stored before: they
                // stand first in the table, whatever the other process does after them.
                const int item =
                    (userListOf(window)->currentRow() + 1) % static_cast<int>(originals.size());
                recorder.boxes.clear();
                if (!clickItem(window, item)) {
                    problems << where + QStringLiteral("no list item %1").arg(item);
                    break;
                }
                checkBoxes(QStringLiteral("selecting item %1").arg(item), {});
                if (nameEditOf(window)->text() != originals.at(item).name)
                    problems << where + QStringLiteral("selecting item %1 shows \"%2\"")
                                            .arg(item)
                                            .arg(nameEditOf(window)->text());

                // Add a user.
                const QString name = QStringLiteral("管理员添加%1").arg(k);
                nameEditOf(window)->setText(name);
                click(window, CKestrelDlg::AddButton);
                checkBoxes(QStringLiteral("adding ") + name, {});
                const QString status = qs(window.GetDlgItemText(CKestrelDlg::StatusLine));
                if (status != QStringLiteral("注册成功!")) {
                    problems << where +
                                    QStringLiteral("adding %1 ends with \"%2\"").arg(name, status);
                } else {
                    admins << AdminUser{enrolled(name, reader.module.uploads() - 1)};
                    const QListWidget* list = userListOf(window);
                    if (list->count() == 0 || list->item(list->count() - 1)->text() != name)
                        problems << where + QStringLiteral("%1 is not listed last").arg(name);
                }

                if (!problems.isEmpty())
                    break;

                // Delete the oldest of the window's users once three are kept, by its name.
                auto oldest = std::find_if(admins.begin(), admins.end(),
                                           [](const AdminUser& a) { return !a.deleted; });
                const auto kept = std::count_if(admins.cbegin(), admins.cend(),
                                                [](const AdminUser& a) { return !a.deleted; });
                if (kept > 3) {
                    nameEditOf(window)->setText(oldest->row.name);
                    click(window, CKestrelDlg::DeleteButton);
                    // Confirmed, and nothing went wrong after the confirmation: it is gone.
                    const qsizetype before = problems.size();
                    checkBoxes(QStringLiteral("deleting ") + oldest->row.name, {kConfirmDelete});
                    oldest->deleted = problems.size() == before;
                }
                if (window.access.databaseFailed)
                    problems << where + QStringLiteral("the database failure flag is set");
            }
        });
        QVERIFY(ran);

        if (writer.state() != QProcess::NotRunning)
            QVERIFY(writer.waitForFinished(kGuardMs));
        const WriterReport report = parseReport(writer.readAllStandardOutput());
        QCOMPARE(writer.exitStatus(), QProcess::NormalExit);
        QCOMPARE(report.errors, QStringList());
        QCOMPARE(writer.exitCode(), 0);
        QVERIFY(report.done);
        qInfo("the other process: %s", qPrintable(report.stats));
        qInfo("the administrator: %d rounds, %lld users added, %lld deleted", iterations,
              static_cast<long long>(admins.size()),
              static_cast<long long>(std::count_if(admins.cbegin(), admins.cend(),
                                                   [](const AdminUser& a) { return a.deleted; })));

        // The table afterwards, row by row.
        QCOMPARE(fixture.rows(QStringLiteral("PRAGMA integrity_check")),
                 QList<QVariantList>{QVariantList{QStringLiteral("ok")}});
        QMap<qint64, UserRow> stored;
        for (const QVariantList& row : fixture.rows(
                 QStringLiteral("SELECT rowid, 用户名, 指纹信息 FROM USER ORDER BY rowid")))
            stored.insert(row.value(0).toLongLong(),
                          UserRow{row.value(1).toString(), row.value(2).toString()});
        QMap<QString, UserRow> byName;
        for (const UserRow& row : std::as_const(stored))
            byName.insert(row.name, row);
        QCOMPARE(byName.size(), stored.size()); // no name twice

        // Every row the other process wrote and did not delete, unchanged, at its rowid.
        for (auto it = report.rows.cbegin(); it != report.rows.cend(); ++it) {
            QVERIFY2(stored.contains(it.key()),
                     qPrintable(
                         QStringLiteral("row %1 (%2) is gone").arg(it.key()).arg(it.value().name)));
            QCOMPARE(stored.value(it.key()), it.value());
        }
        for (const QString& name : report.deleted)
            QVERIFY2(!byName.contains(name), qPrintable(name + QStringLiteral(" is back")));
        // The users stored beforehand and every user the window added and kept, unchanged.
        UserTable expectedOthers = originals;
        for (const AdminUser& admin : std::as_const(admins)) {
            if (!admin.deleted)
                expectedOthers << admin.row;
            else
                QVERIFY2(!byName.contains(admin.row.name),
                         qPrintable(admin.row.name + QStringLiteral(" was deleted, yet stands")));
        }
        for (const UserRow& row : std::as_const(expectedOthers)) {
            QVERIFY2(byName.contains(row.name), qPrintable(row.name + QStringLiteral(" is gone")));
            QCOMPARE(byName.value(row.name), row);
        }
        // Nothing else.
        QCOMPARE(stored.size(), report.rows.size() + expectedOthers.size());
        QCOMPARE(fixture.rows(QStringLiteral("SELECT 指纹开关 FROM Switch")),
                 QList<QVariantList>{QVariantList{QStringLiteral("open")}});

        // What the administrator saw, checked last so that a wrong box does not hide the
        // state of the table.
        QVERIFY2(problems.isEmpty(), qPrintable(problems.join(QLatin1Char('\n'))));
    }

    // The enrolment holds the window for seconds; the scanner's software deleting one of its
    // own users meanwhile must not spoil the add: the new user is stored and listed, the list
    // shows the table as it now stands, no box appears and the window keeps working.
    void userDeletedByTheScannersSoftwareDuringAnEnrolment() {
        ScannerFixture fixture;
        const UserTable originals = originalUsers();
        for (const UserRow& row : originals) {
            fixture.exec(QStringLiteral("INSERT INTO USER(用户名, 指纹信息) VALUES (?, ?)"),
                         {row.name, row.templateText});
        }
        MessageRecorder recorder;
        RecordingSleeper pauses;
        installSimulatedReader(SimScript{});
        const QString gone = originals.at(2).name;
        pauses.onPause = [&](int) {
            if (pauses.pauses.size() == 1)
                fixture.exec(QStringLiteral("DELETE FROM USER WHERE 用户名=?"), {gone});
        };

        CKestrelDlg window(fixture.store());
        QStringList addBoxes;
        QStringList listed;
        QString status;
        bool failed = true;
        QStringList afterwards;
        runModal(window, [&] {
            nameEditOf(window)->setText(QStringLiteral("新用户"));
            click(window, CKestrelDlg::AddButton);
            for (const RecordedBox& box : recorder.boxes)
                addBoxes << describe(box);
            status = qs(window.GetDlgItemText(CKestrelDlg::StatusLine));
            const QListWidget* list = userListOf(window);
            for (int i = 0; i < list->count(); ++i)
                listed << list->item(i)->text();
            failed = window.access.databaseFailed;
            // The window keeps working: selecting another user shows that user's name.
            recorder.boxes.clear();
            if (clickItem(window, 1))
                afterwards << nameEditOf(window)->text();
            for (const RecordedBox& box : recorder.boxes)
                afterwards << describe(box);
        });

        QVERIFY(!pauses.pauses.isEmpty());
        QStringList stored;
        for (const QVariantList& row :
             fixture.rows(QStringLiteral("SELECT 用户名, 指纹信息 FROM USER ORDER BY rowid"))) {
            stored << row.value(0).toString();
            if (row.value(0).toString() == QStringLiteral("新用户"))
                QCOMPARE(row.value(1).toString(),
                         enrolled(QStringLiteral("新用户"), 0).templateText);
        }
        QCOMPARE(stored,
                 (QStringList{originals.at(0).name, originals.at(1).name, originals.at(3).name,
                              originals.at(4).name, QStringLiteral("新用户")}));
        QCOMPARE(status, QStringLiteral("注册成功!"));
        QCOMPARE(addBoxes, QStringList());
        QCOMPARE(listed, stored);
        QVERIFY(!failed);
        QCOMPARE(afterwards, QStringList{originals.at(1).name});
    }
};

KESTREL_GUI_TEST_MAIN(TestE2eConcurrent)
#include "concurrent_test.moc"
