// Adding a user in the real window with the simulated reader: the name checks and the
// 100-user limit, the enrolment, the stored row with its template text, the list afterwards,
// and database errors while the row is written.
#include "db/conversion_error.h"
#include "db/template_text.h"
#include "reader/reader_backends.h"
#include "sim/install_simulated_reader.h"
#include "users_test_support.h"

#include <QLineEdit>
#include <QListWidget>
#include <QtTest>

using namespace kestrel;
using namespace kestrel::test;

namespace {

const QString kOpenStatus = QStringLiteral("指纹功能已开启!");
const QString kAdded = QStringLiteral("注册成功!");
const QString kFailed = QStringLiteral("注册失败!");
const QString kEmptyName = QStringLiteral("添加用户!|姓名不能为空!");
const QString kPresent = QStringLiteral("添加用户!|用户已注册，请重新填写姓名!");
const QString kFull = QStringLiteral("添加用户!|用户已满!");
const QString kNoReader = QStringLiteral("添加用户!|未连接指纹仪!");

// The simulated reader, installed as this process's backends for one test.
class InstalledReader {
  public:
    // The reader is a member, so it is built before this body runs and the addresses handed to
    // installReaderBackends stay valid for as long as this object lives.
    explicit InstalledReader(const SimScript& script) : reader(script) {
        installReaderBackends(&reader.module, &reader.drive);
    }
    // Uninstalling here means that a later test which installs no reader does not reach this
    // test's destroyed SimulatedReader through the process-wide backends.
    ~InstalledReader() { installReaderBackends(nullptr, nullptr); }
    // Copies are refused: a copy would hold a reader that is not the installed one, and its
    // destructor would uninstall the backends while the original is still in use.
    InstalledReader(const InstalledReader&) = delete;
    InstalledReader& operator=(const InstalledReader&) = delete;

    SimulatedReader reader;
};

// Maps the script column of addUser_data to reader behaviour. Any name not listed here, such as
// the rows' none, gives a default SimScript.
SimScript scriptNamed(const QString& name) {
    SimScript script;
    if (name == QLatin1String("absent"))
        script.readerPresent = false;
    else if (name == QLatin1String("no finger"))
        script.arriveAfter = SimScript::kNever;
    else if (name == QLatin1String("merge fails"))
        script.mergeStatus = 1;
    else if (name == QLatin1String("seed 77"))
        script.seed = 77;
    return script;
}

// The stored text of a template, through the program's own encoder.
QString encoded(const SimTemplate& bytes) {
    // Exactly kTemplateTextLength characters are passed to fromLatin1, so the conversion reads
    // that many bytes rather than stopping at a terminator.
    char text[kTemplateTextLength];
    EncodeTemplateText(text, bytes.data());
    return QString::fromLatin1(text, kTemplateTextLength);
}

// numbered(3) gives 用户0, 用户1, 用户2, and numbered(2, 5) gives 用户5, 用户6. The names are distinct, so a
// limit or duplicate row can point at one exact position.
QStringList numbered(int count, int from = 0) {
    QStringList names;
    for (int i = from; i < from + count; ++i)
        names << QStringLiteral("用户%1").arg(i);
    return names;
}

// insertUsers takes QVariants so that other rows can store nulls, as the null-name row does; this
// helper wraps plain names.
QVariantList values(const QStringList& names) {
    QVariantList out;
    for (const QString& name : names)
        out << name;
    return out;
}

// The template column of every row carrying name.
QVariantList templatesOf(ScannerFixture& fixture, const QString& name) {
    // ORDER BY rowid keeps insertion order. After a successful add the caller expects exactly one
    // element here.
    QVariantList texts;
    for (const QVariantList& row : fixture.rows(
             QStringLiteral("SELECT 指纹信息 FROM USER WHERE 用户名=? ORDER BY rowid"), {name}))
        texts << row.value(0);
    return texts;
}

} // namespace

class TestUsersAdd : public QObject {
    Q_OBJECT
  private slots:
    // QTRY_VERIFY retries until every top-level window has closed. A box or window left open by
    // one test fails that test instead of leaking into the next.
    void cleanup() { QTRY_VERIFY(visibleTopLevels().isEmpty()); }

    void addUser_data() {
        QTest::addColumn<QVariantList>("users");
        QTest::addColumn<int>("click");         // item clicked first, -1: none
        QTest::addColumn<QString>("typed");     // the name box text
        QTest::addColumn<QString>("script");    // the simulated reader's behaviour
        QTest::addColumn<QStringList>("boxes"); // boxes shown by the add
        QTest::addColumn<QString>("status");    // the status line afterwards
        QTest::addColumn<bool>("added");        // a row for typed was appended
        QTest::addColumn<bool>("enrolled");     // the reader was used
        QTest::addColumn<int>("selected");      // the selected item afterwards
        QTest::addColumn<QString>("nameBox");   // the name box afterwards

        // none is a null QString, so scriptNamed falls through to the default reader script for
        // every row that uses it.
        const QString none;
        const QStringList ab{QStringLiteral("a"), QStringLiteral("b")};
        QTest::newRow("empty name")
            << values(ab) << -1 << QString() << none << QStringList{kEmptyName} << kOpenStatus
            << false << false << 0 << QString();
        QTest::newRow("duplicate")
            << values(ab) << 1 << QStringLiteral("b") << none << QStringList{kPresent}
            << kOpenStatus << false << false << 1 << QStringLiteral("b");
        // 用户99 is the 100th of 150 stored rows and is still found as a duplicate.
        QTest::newRow("duplicate at row 100")
            << values(numbered(150)) << -1 << QStringLiteral("用户99") << none
            << QStringList{kPresent} << kOpenStatus << false << false << 0
            << QStringLiteral("用户99");
        QTest::newRow("100 rows: full")
            << values(numbered(100)) << -1 << QStringLiteral("新用户") << none << QStringList{kFull}
            << kOpenStatus << false << false << 0 << QStringLiteral("新用户");
        // 用户100 is stored only as the 101st row. The expected box is kFull rather than kPresent:
        // with 150 rows the window reports the limit even though the name is present.
        QTest::newRow("name only after row 100: full")
            << values(numbered(150)) << -1 << QStringLiteral("用户100") << none
            << QStringList{kFull} << kOpenStatus << false << false << 0
            << QStringLiteral("用户100");
        // 99 rows plus this one makes 100, which is still accepted. The click on item 5 survives
        // the add, and the name box is emptied.
        QTest::newRow("99 rows: added as the 100th")
            << values(numbered(99)) << 5 << QStringLiteral("新用户") << none << QStringList()
            << kAdded << true << true << 5 << QString();
        // This row and the two blank-space rows below show that names are matched exactly: neither
        // case nor leading or trailing blanks are folded away.
        QTest::newRow("letter case differs")
            << values({"abc"}) << -1 << QStringLiteral("ABC") << none << QStringList() << kAdded
            << true << true << 0 << QString();
        QTest::newRow("leading blank differs")
            << values({"abc"}) << -1 << QStringLiteral(" abc") << none << QStringList() << kAdded
            << true << true << 0 << QString();
        QTest::newRow("trailing blank differs")
            << values({"abc"}) << -1 << QStringLiteral("abc ") << none << QStringList() << kAdded
            << true << true << 0 << QString();
        const QString exotic = QStringLiteral("Ω😀中文");
        // This name holds characters outside any legacy code page. Typed again, it must still
        // match itself exactly.
        QTest::newRow("name outside any legacy code page is a duplicate")
            << values({"x", exotic}) << -1 << exotic << none << QStringList{kPresent} << kOpenStatus
            << false << false << 0 << exotic;
        QTest::newRow("name outside any legacy code page is added exactly")
            << values({"x", QStringLiteral("Ω??中文")}) << -1 << exotic << none << QStringList()
            << kAdded << true << true << 0 << QString();
        // n49 is stored and n50 typed. The 49-character name does not match, so all 50 typed
        // characters take part in the comparison, and a 50-character name is stored whole.
        const QString n49(49, QLatin1Char('n'));
        const QString n50(50, QLatin1Char('n'));
        QTest::newRow("all 50 characters: added")
            << values({n49}) << -1 << n50 << none << QStringList() << kAdded << true << true << 0
            << QString();
        QTest::newRow("all 50 characters: duplicate")
            << values({n49, n50}) << -1 << n50 << none << QStringList{kPresent} << kOpenStatus
            << false << false << 0 << n50;
        // The first stored row has a NULL name, which matches nothing; the add proceeds as if only
        // "a" were stored.
        QTest::newRow("null names never match")
            << QVariantList{QVariant(), QStringLiteral("a")} << -1 << QStringLiteral("b") << none
            << QStringList() << kAdded << true << true << 0 << QString();
        // With USER empty at start-up nothing is selected, and the add does not select its own new
        // item, so selectedRow stays -1.
        QTest::newRow("first user: nothing selected afterwards")
            << QVariantList() << -1 << QStringLiteral("a") << none << QStringList() << kAdded
            << true << true << -1 << QString();
        QTest::newRow("selection kept")
            << values({"a", "b", "c"}) << 2 << QStringLiteral("d") << none << QStringList()
            << kAdded << true << true << 2 << QString();
        QTest::newRow("another template seed")
            << values(ab) << -1 << QStringLiteral("c") << QStringLiteral("seed 77") << QStringList()
            << kAdded << true << true << 0 << QString();
        // Without a reader the add stops with its own box and the failed status. The module is
        // never called, and the typed name stays in the box.
        QTest::newRow("no reader")
            << values(ab) << -1 << QStringLiteral("c") << QStringLiteral("absent")
            << QStringList{kNoReader} << kFailed << false << false << 0 << QStringLiteral("c");
        // Here the reader is used, so enrolled is true, but no template arrives. No box is shown,
        // no row is stored, and the name is kept for another try.
        QTest::newRow("finger never arrives")
            << values(ab) << -1 << QStringLiteral("c") << QStringLiteral("no finger")
            << QStringList() << kFailed << false << true << 0 << QStringLiteral("c");
        QTest::newRow("merge fails")
            << values(ab) << 1 << QStringLiteral("c") << QStringLiteral("merge fails")
            << QStringList() << kFailed << false << true << 1 << QStringLiteral("c");
    }
    void addUser() {
        QFETCH(QVariantList, users);
        QFETCH(int, click);
        QFETCH(QString, typed);
        QFETCH(QString, script);
        QFETCH(QStringList, boxes);
        QFETCH(QString, status);
        QFETCH(bool, added);
        QFETCH(bool, enrolled);
        QFETCH(int, selected);
        QFETCH(QString, nameBox);

        ScannerFixture fixture;
        insertUsers(fixture, users);
        const QStringList before = storedNames(fixture);
        // The expected USER contents afterwards: the typed name comes last, and only when the row
        // says the add succeeds.
        const QStringList after = added ? before + QStringList{typed} : before;
        // The reader is installed before the window is built, so the window finds the simulated
        // backends. Locals are destroyed in reverse order, so the window is gone before the
        // backends are uninstalled.
        InstalledReader installed(scriptNamed(script));
        SimulatedReader& sim = installed.reader;
        MessageRecorder recorder;
        RecordingSleeper sleeper;
        CKestrelDlg dialog;
        // QVERIFY and QCOMPARE return from the lambda on failure. ran is set only at the lambda's
        // end, so an early return is caught after runModal.
        bool ran = false;
        runModal(dialog, [&] {
            if (click >= 0) {
                // Clicking the item that is already selected would not change the selection, so
                // another item is clicked first. Either way the final click on click reaches the
                // window.
                if (selectedRow(dialog) == click)
                    QVERIFY(clickItem(dialog, click == 0 ? 1 : 0));
                QVERIFY(clickItem(dialog, click));
            }
            nameEditOf(dialog)->setText(typed);
            // Boxes shown during start-up and the clicks are discarded, so only the add's own
            // boxes are compared below.
            recorder.boxes.clear();
            QVERIFY(clickControl(dialog, CKestrelDlg::AddButton));

            QCOMPARE(storedNames(fixture), after);
            QCOMPARE(listTexts(dialog), after);
            QCOMPARE(qs(dialog.GetDlgItemText(CKestrelDlg::StatusLine)), status);
            QCOMPARE(selectedRow(dialog), selected);
            QCOMPARE(nameEditOf(dialog)->text(), nameBox);
            QVERIFY(!dialog.databaseFailed);
            QCOMPARE(describe(recorder.boxes), boxes);
            ran = true;
        });
        QVERIFY(ran);

        // The reader: asked only after the name passed, and left closed.
        QCOMPARE(!sim.module.calls().empty(), enrolled);
        QVERIFY(!sim.module.isOpen());
        QCOMPARE(sim.drive.openHandles(), std::size_t(0));
        // In this table's rows, a template is uploaded exactly once when a row is stored and never
        // otherwise.
        QCOMPARE(sim.module.uploads(), added ? 1 : 0);
        // An add that never reached the reader must not have asked the sleeper for any pause.
        if (!enrolled)
            QVERIFY(sleeper.pauses.isEmpty());
        if (added) {
            // Exactly one new row, carrying the simulated template's text as the scanner's
            // software reads it.
            const QVariantList texts = templatesOf(fixture, typed);
            QCOMPARE(texts.size(), 1);
            // expectedTemplate(0) is the first template the simulated module produces. Encoded by
            // the program's own encoder, it must equal the stored column text character for
            // character.
            const QString expected = encoded(sim.module.expectedTemplate(0));
            QCOMPARE(texts.first().toString(), expected);
            QCOMPARE(expected.size(), kTemplateTextLength);
            // Decoding the stored text must give back the simulated bytes, so the stored column
            // round-trips through both directions of the template text form.
            const auto decoded = decodeTemplateText(u16(texts.first().toString()));
            QVERIFY(decoded.has_value());
            QVERIFY(*decoded == sim.module.expectedTemplate(0));
        }
    }

    // Several adds in one window: each new user comes last with its own template; the
    // duplicate check sees the users added before.
    void severalAddsInARow() {
        ScannerFixture fixture;
        InstalledReader installed{SimScript{}};
        MessageRecorder recorder;
        RecordingSleeper sleeper;
        CKestrelDlg dialog;
        const QStringList names{QStringLiteral("甲"), QStringLiteral("乙"), QStringLiteral("丙")};
        runModal(dialog, [&] {
            // Boxes are cleared once, before all four presses. The single kPresent box afterwards
            // shows that the three adds showed none and that the fourth was refused.
            recorder.boxes.clear();
            for (const QString& name : names) {
                nameEditOf(dialog)->setText(name);
                QVERIFY(clickControl(dialog, CKestrelDlg::AddButton));
            }
            // 乙 was stored by the second press of this same window, so the duplicate check sees
            // rows added after start-up.
            nameEditOf(dialog)->setText(names[1]);
            QVERIFY(clickControl(dialog, CKestrelDlg::AddButton));
            QCOMPARE(describe(recorder.boxes), QStringList{kPresent});
            QCOMPARE(listTexts(dialog), names);
        });
        QCOMPARE(storedNames(fixture), names);
        for (int i = 0; i < names.size(); ++i) {
            QCOMPARE(templatesOf(fixture, names[i]),
                     QVariantList{encoded(installed.reader.module.expectedTemplate(i))});
        }
    }

    // A stored name without a text form is reported during the check; the add goes on.
    void nameWithoutTextFormDuringTheCheck() {
        ScannerFixture fixture;
        insertUsers(fixture, QVariantList{QStringLiteral("a"), QStringLiteral("b")});
        InstalledReader installed{SimScript{}};
        MessageRecorder recorder;
        RecordingSleeper sleeper;
        CKestrelDlg dialog;
        runModal(dialog, [&] {
            // After start-up, the stored name "a" becomes bytes with no text form, while the list
            // still shows "a".
            fixture.exec(QStringLiteral("UPDATE USER SET 用户名=x'0102' WHERE 用户名='a'"));
            nameEditOf(dialog)->setText(QStringLiteral("c"));
            recorder.boxes.clear();
            QVERIFY(clickControl(dialog, CKestrelDlg::AddButton));
            QCOMPARE(qs(dialog.GetDlgItemText(CKestrelDlg::StatusLine)), kAdded);
            // The conversion failure appears as a framework box with the text for
            // kTypeMismatchCode, and the add still reaches kAdded.
            QCOMPARE(recorder.boxes.first().kind, RecordedBox::Framework);
            QCOMPARE(recorder.boxes.first().text, qs(conversionMessage(kTypeMismatchCode)));
        });
        // storedNames shows the byte-valued row as kBlobMark; the new user is appended after it.
        QCOMPARE(storedNames(fixture), (QStringList{kBlobMark, "b", "c"}));
    }

    // The row cannot be written: another program's trigger refuses it, or another program
    // holds the write lock past the busy time-out. The engine's text in Chinese in a framework
    // box, no row at all, the list unchanged. The failure ends that add only: once the cause is
    // gone, the next add (a button press of its own) runs from the start and stores the user.
    void databaseErrorAtUpdate_data() {
        QTest::addColumn<QString>("cause");
        QTest::addColumn<QString>("box");
        // The expected box is the framework warning: a Chinese explanation followed by the
        // engine's code and message in parentheses.
        QTest::newRow("a trigger refuses the row")
            << "trigger"
            << QStringLiteral("framework:warning|数据库拒绝了这次修改（违反了表的约束）。"
                              "(SQLITE_CONSTRAINT: disk says no)");
        QTest::newRow("the file is locked, then released")
            << "lock"
            << QStringLiteral("framework:warning|数据库文件已被其他程序锁定，请稍后再试。"
                              "(SQLITE_BUSY: database is locked)");
    }
    void databaseErrorAtUpdate() {
        QFETCH(QString, cause);
        QFETCH(QString, box);
        ScannerFixture fixture;
        insertUsers(fixture, QVariantList{QStringLiteral("a")});
        InstalledReader installed{SimScript{}};
        MessageRecorder recorder;
        RecordingSleeper sleeper;
        CKestrelDlg dialog;
        runModal(dialog, [&] {
            // The trigger aborts every insert into USER. BEGIN IMMEDIATE on the fixture's own
            // connection takes the write lock, so the window's insert waits out the busy time-out
            // and fails.
            fixture.exec(cause == QLatin1String("trigger")
                             ? QStringLiteral("CREATE TRIGGER t BEFORE INSERT ON USER BEGIN "
                                              "SELECT RAISE(ABORT,'disk says no'); END")
                             : QStringLiteral("BEGIN IMMEDIATE"));
            nameEditOf(dialog)->setText(QStringLiteral("b"));
            recorder.boxes.clear();
            QVERIFY(clickControl(dialog, CKestrelDlg::AddButton));
            QCOMPARE(describe(recorder.boxes), QStringList{box});
            // databaseFailed is set by this failed write. The success later in this test clears it
            // again.
            QVERIFY(dialog.databaseFailed);
            // The cause is removed before the checks, so the queries below are not refused by the
            // trigger or the lock.
            fixture.exec(cause == QLatin1String("trigger") ? QStringLiteral("DROP TRIGGER t")
                                                           : QStringLiteral("COMMIT"));
            QCOMPARE(storedNames(fixture), QStringList{QStringLiteral("a")});
            // No half-written row remains: neither a row without a name nor one without a
            // template.
            QVERIFY(fixture
                        .rows(QStringLiteral("SELECT * FROM USER WHERE 用户名 IS NULL OR "
                                             "指纹信息 IS NULL"))
                        .isEmpty());
            QCOMPARE(qs(dialog.GetDlgItemText(CKestrelDlg::StatusLine)), kFailed);
            QCOMPARE(listTexts(dialog), QStringList{QStringLiteral("a")});
            // Enrolment finished before the write failed, so the reader has uploaded once and been
            // closed again.
            QCOMPARE(installed.reader.module.uploads(), 1);
            QVERIFY(!installed.reader.module.isOpen());

            // The next press tries again: the name box was kept, so the same user is enrolled
            // and stored; an empty name is then refused with its own message.
            recorder.boxes.clear();
            QVERIFY(clickControl(dialog, CKestrelDlg::AddButton));
            QVERIFY(recorder.boxes.isEmpty());
            QVERIFY(!dialog.databaseFailed);
            QCOMPARE(qs(dialog.GetDlgItemText(CKestrelDlg::StatusLine)), kAdded);
            // The second press enrolls "b" again from the start, so the upload count reaches 2.
            QCOMPARE(installed.reader.module.uploads(), 2);
            QCOMPARE(listTexts(dialog), (QStringList{"a", "b"}));
            // With the box emptied, the same button is refused at the name check with kEmptyName.
            nameEditOf(dialog)->clear();
            QVERIFY(clickControl(dialog, CKestrelDlg::AddButton));
            QCOMPARE(describe(recorder.boxes), QStringList{kEmptyName});
        });
        QCOMPARE(storedNames(fixture), (QStringList{"a", "b"}));
    }

    // Another program renames the name column after start-up: the duplicate check's read
    // fails and is reported with the stop icon; the flag stays clear, nothing is enrolled or
    // stored, and once the column is back the same add succeeds.
    void databaseErrorDuringTheCheck() {
        ScannerFixture fixture;
        insertUsers(fixture, QVariantList{QStringLiteral("a")});
        InstalledReader installed{SimScript{}};
        MessageRecorder recorder;
        RecordingSleeper sleeper;
        CKestrelDlg dialog;
        runModal(dialog, [&] {
            // Renaming the name column makes the duplicate check's read of USER fail.
            fixture.exec(QStringLiteral("ALTER TABLE USER RENAME COLUMN 用户名 TO x"));
            nameEditOf(dialog)->setText(QStringLiteral("b"));
            recorder.boxes.clear();
            QVERIFY(clickControl(dialog, CKestrelDlg::AddButton));
            // Exactly one box is shown: a framework box with the stop icon whose text names the
            // missing column.
            QCOMPARE(recorder.boxes.size(), 1);
            QCOMPARE(recorder.boxes.first().kind, RecordedBox::Framework);
            QCOMPARE(recorder.boxes.first().icon, BoxIcon::Stop);
            QVERIFY2(recorder.boxes.first().text.contains(QStringLiteral("用户名")),
                     qPrintable(recorder.boxes.first().text));
            QVERIFY(!dialog.databaseFailed);
            // The check comes before enrolment, so a failed check leaves the reader untouched.
            QVERIFY(installed.reader.module.calls().empty());
            fixture.exec(QStringLiteral("ALTER TABLE USER RENAME COLUMN x TO 用户名"));
            QCOMPARE(storedNames(fixture), QStringList{QStringLiteral("a")});

            recorder.boxes.clear();
            // The name box still holds "b", so after the column is restored the same press adds it
            // with no box.
            QVERIFY(clickControl(dialog, CKestrelDlg::AddButton));
            QVERIFY(recorder.boxes.isEmpty());
            QCOMPARE(qs(dialog.GetDlgItemText(CKestrelDlg::StatusLine)), kAdded);
            QCOMPARE(listTexts(dialog), (QStringList{"a", "b"}));
        });
        QCOMPARE(storedNames(fixture), (QStringList{"a", "b"}));
    }
};

// The moc include after this line supplies the meta-object code for the Q_OBJECT class defined in
// this source file. Without it, its private slots cannot run as test functions.
KESTREL_GUI_TEST_MAIN(TestUsersAdd)
#include "test_users_add.moc"
