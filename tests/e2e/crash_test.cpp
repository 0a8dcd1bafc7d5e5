// Crash safety: the real window adds two users, deletes all and adds one more in a child
// process on a real database file, and the child is killed with SIGKILL at 50 points of that
// work, chosen from every point its SQLite work passes (inside the row writes of Update,
// inside and between the deletes, inside connection closes, during reads). After every kill
// the file opens again in the program's own store and in its window, passes the engine's
// integrity check, holds no user without a whole well-formed template, and holds one of the
// tables the run's own steps pass through.
#include "crash_scenario.h"
#include "db/database.h"
#include "db/database_error.h"
#include "db/field_text.h"
#include "db/recordset.h"
#include "db/scanner_store.h"
#include "gui_support.h"
#include "scanner_fixture.h"
#include "users/main_window.h"

#include <QApplication>
#include <QListWidget>
#include <QMap>
#include <QProcess>
#include <QtTest>
#include <algorithm>

using namespace kestrel;
using namespace kestrel::e2e;
using namespace kestrel::test;

namespace {

constexpr int kKills = 50;
// Guards against a child that hangs; never part of what is checked.
constexpr int kChildGuardMs = 60000;

struct PlannedPoint {
    int number = 0;
    QString kind;
    QString where;
};

void insertOriginalUsers(ScannerFixture& fixture) {
    fixture.exec(QStringLiteral("BEGIN"));
    for (const UserRow& row : originalUsers()) {
        fixture.exec(QStringLiteral("INSERT INTO USER(用户名, 指纹信息) VALUES (?, ?)"),
                     {row.name, row.templateText});
    }
    fixture.exec(QStringLiteral("COMMIT"));
}

void startChild(QProcess& child, const ScannerFixture& fixture, int point) {
    child.setProgram(QStringLiteral(KESTREL_E2E_CRASH_CHILD));
    child.setArguments({fixture.folder(), QString::number(point)});
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    child.start();
}

// "TAG rest" lines of the child's output.
QStringList linesTagged(const QByteArray& output, const QString& tag) {
    QStringList found;
    for (const QString& line : QString::fromUtf8(output).split(QLatin1Char('\n'))) {
        if (line.startsWith(tag + QLatin1Char(' ')))
            found << line.mid(tag.size() + 1);
    }
    return found;
}

PlannedPoint parsePoint(const QString& text) {
    const QStringList fields = text.split(QLatin1Char('\t'));
    return PlannedPoint{fields.value(0).toInt(), fields.value(1), fields.value(2)};
}

// evenly spaced picks of count items out of from (all of them when there are fewer)
QList<int> spread(const QList<int>& from, int count) {
    if (from.size() <= count)
        return from;
    QList<int> picked;
    for (int i = 0; i < count; ++i) {
        const qsizetype at = count == 1 ? 0 : i * (from.size() - 1) / (count - 1);
        picked << from.at(at);
    }
    return picked;
}

// The points to kill at: a share for each kind of point, each share spread over the whole
// run, topped up from the rest so that there are kKills different points.
QList<int> choosePoints(const QList<PlannedPoint>& plan) {
    const QList<QPair<QString, int>> shares{{"update", 10}, {"delete", 10}, {"between-deletes", 10},
                                            {"close", 10},  {"read", 5},    {"other", 5}};
    QList<int> chosen;
    for (const auto& [kind, share] : shares) {
        QList<int> ofKind;
        for (const PlannedPoint& point : plan) {
            if (point.kind == kind)
                ofKind << point.number;
        }
        chosen << spread(ofKind, share);
    }
    QList<int> rest;
    for (const PlannedPoint& point : plan) {
        if (!chosen.contains(point.number))
            rest << point.number;
    }
    chosen << spread(rest, kKills - static_cast<int>(chosen.size()));
    std::sort(chosen.begin(), chosen.end());
    return chosen;
}

UserTable storedUsers(ScannerFixture& fixture) {
    UserTable table;
    for (const QVariantList& row :
         fixture.rows(QStringLiteral("SELECT 用户名, 指纹信息 FROM USER ORDER BY rowid")))
        table << UserRow{row.value(0).toString(), row.value(1).toString()};
    return table;
}

// The table as the program's own store reads it, through a record set of its own.
UserTable usersThroughStore(const QString& path) {
    Database database;
    database.Open(u16(path), false, false, kConnectText);
    UserTable table;
    {
        Recordset users(database);
        users.Open(Recordset::dbOpenDynaset, kUserStatement, 0);
        if (!users.IsBOF()) {
            for (users.MoveFirst(); !users.IsEOF(); users.MoveNext()) {
                table << UserRow{qs(readFieldText(users, kNameColumn)),
                                 qs(readFieldText(users, kTemplateColumn))};
            }
        }
        users.Close();
    }
    database.Close();
    return table;
}

QString tableText(const UserTable& table) {
    QStringList names;
    for (const UserRow& row : table)
        names << row.name;
    return QLatin1Char('[') + names.join(QLatin1Char(',')) + QLatin1Char(']');
}

// Every check after a kill; *reached names the step whose table the file holds.
void checkAfterKill(ScannerFixture& fixture, QString* reached) {
    // The program's store opens the file again (rolling back what the killed run left
    // unfinished) and reads every row.
    UserTable throughStore;
    try {
        throughStore = usersThroughStore(fixture.path());
    } catch (const DatabaseError& error) {
        QFAIL(qPrintable(QStringLiteral("the store cannot read the file: ") +
                         qs(error.description())));
    }

    const QList<QVariantList> integrity = fixture.rows(QStringLiteral("PRAGMA integrity_check"));
    QCOMPARE(integrity, QList<QVariantList>{QVariantList{QStringLiteral("ok")}});

    const QList<QVariantList> types = fixture.rows(
        QStringLiteral("SELECT typeof(用户名), typeof(指纹信息) FROM USER ORDER BY rowid"));
    for (const QVariantList& row : types)
        QCOMPARE(row, (QVariantList{QStringLiteral("text"), QStringLiteral("text")}));
    const UserTable stored = storedUsers(fixture);
    for (const UserRow& row : stored) {
        QVERIFY2(!row.name.isEmpty(), "a user without a name");
        QCOMPARE(row.templateText.size(), kTemplateTextLength);
        QVERIFY2(decodeTemplateText(u16(row.templateText)).has_value(),
                 qPrintable(QStringLiteral("%1 has a malformed template").arg(row.name)));
    }
    QCOMPARE(throughStore, stored);

    reached->clear();
    for (const ReachableTable& table : reachableTables()) {
        if (table.rows == stored)
            *reached = table.step;
    }
    QVERIFY2(!reached->isEmpty(),
             qPrintable(
                 QStringLiteral("no step of the run leaves the table %1").arg(tableText(stored))));

    // The window starts on the file and lists exactly its users.
    MessageRecorder boxes;
    CKestrelDlg window(fixture.store());
    QStringList listed;
    runModal(window, [&] {
        QListWidget* list = qtControlAs<QListWidget>(window, CKestrelDlg::UserList);
        QVERIFY(list);
        for (int i = 0; i < list->count(); ++i)
            listed << list->item(i)->text();
    });
    QStringList names;
    for (const UserRow& row : stored)
        names << row.name;
    QCOMPARE(listed, names);
    const QStringList expectedBoxes =
        stored.isEmpty() ? QStringList{QStringLiteral("无注册用户！")} : QStringList();
    QCOMPARE(boxes.texts(), expectedBoxes);
}

} // namespace

class TestE2eCrash : public QObject {
    Q_OBJECT
  private slots:
    void cleanup() {
        QTRY_VERIFY(std::none_of(QApplication::topLevelWidgets().cbegin(),
                                 QApplication::topLevelWidgets().cend(),
                                 [](QWidget* w) { return w->isVisible(); }));
    }

    void killedAtFiftyPoints() {
        // The whole run once, unkilled: its points, its boxes and its end.
        QList<PlannedPoint> plan;
        {
            ScannerFixture fixture;
            insertOriginalUsers(fixture);
            QProcess child;
            startChild(child, fixture, 0);
            QVERIFY(child.waitForFinished(kChildGuardMs));
            QCOMPARE(child.exitStatus(), QProcess::NormalExit);
            QCOMPARE(child.exitCode(), 0);
            const QByteArray output = child.readAllStandardOutput();
            QCOMPARE(linesTagged(output, QStringLiteral("PROBLEM")), QStringList());
            QCOMPARE(linesTagged(output, QStringLiteral("BOX")),
                     (QStringList{QStringLiteral("删除用户|您确定要删除所有用户吗？"),
                                  QStringLiteral("提示|无注册用户！")}));
            QCOMPARE(linesTagged(output, QStringLiteral("DONE")).size(), 1);
            for (const QString& line : linesTagged(output, QStringLiteral("POINT")))
                plan << parsePoint(line);
            QCOMPARE(storedUsers(fixture), reachableTables().last().rows);
        }
        QVERIFY2(plan.size() >= kKills, "fewer points than kills");
        QMap<QString, int> planned;
        for (const PlannedPoint& point : plan)
            ++planned[point.kind];
        for (const char* kind : {"update", "delete", "between-deletes", "close"})
            QVERIFY2(planned.value(QString::fromUtf8(kind)) > 0, kind);

        const QList<int> chosen = choosePoints(plan);
        QCOMPARE(chosen.size(), kKills);
        QCOMPARE(QSet<int>(chosen.cbegin(), chosen.cend()).size(), kKills);

        QMap<QString, int> killedKinds;
        QMap<QString, int> reachedSteps;
        for (int k = 0; k < chosen.size(); ++k) {
            const PlannedPoint& target = plan.at(chosen.at(k) - 1);
            QCOMPARE(target.number, chosen.at(k));
            ScannerFixture fixture;
            insertOriginalUsers(fixture);

            QProcess child;
            startChild(child, fixture, target.number);
            QByteArray output;
            while (!output.contains("STOP ") || !output.endsWith('\n')) {
                if (!child.waitForReadyRead(kChildGuardMs))
                    break;
                output += child.readAllStandardOutput();
            }
            const QStringList stops = linesTagged(output, QStringLiteral("STOP"));
            QCOMPARE(stops.size(), 1);
            const PlannedPoint stopped = parsePoint(stops.first());
            // The child stands exactly where the unkilled run passed this point.
            QCOMPARE(stopped.number, target.number);
            QCOMPARE(stopped.where, target.where);
            child.kill(); // SIGKILL
            QVERIFY(child.waitForFinished(kChildGuardMs));
            QCOMPARE(child.exitStatus(), QProcess::CrashExit);

            QString reached;
            checkAfterKill(fixture, &reached);
            if (QTest::currentTestFailed()) {
                qWarning("after the kill at point %d (%s)", target.number,
                         qPrintable(target.where));
                return;
            }
            ++killedKinds[target.kind];
            ++reachedSteps[reached];
            qInfo("kill %2d at point %3d/%lld [%s] %s -> %s", k + 1, target.number,
                  static_cast<long long>(plan.size()), qPrintable(target.kind),
                  qPrintable(target.where), qPrintable(reached));
        }
        for (auto it = killedKinds.cbegin(); it != killedKinds.cend(); ++it)
            qInfo("kills of kind %s: %d (of %d points)", qPrintable(it.key()), it.value(),
                  planned.value(it.key()));
        for (auto it = reachedSteps.cbegin(); it != reachedSteps.cend(); ++it)
            qInfo("tables found %s: %d", qPrintable(it.key()), it.value());
    }
};

KESTREL_GUI_TEST_MAIN(TestE2eCrash)
#include "crash_test.moc"
