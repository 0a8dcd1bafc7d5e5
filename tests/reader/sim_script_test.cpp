// The simulator's script parser: every directive, comments and blank lines, and errors that
// name the bad line.
#include "sim/sim_script.h"
#include <QTest>

using namespace kestrel;

// Registers the script type so it can be a QTest data column.
Q_DECLARE_METATYPE(kestrel::SimScript)

namespace {

// Starts from a default script and applies one change, so each row states only what differs. A
// plain function pointer is taken, so every lambda passed here must capture nothing.
SimScript with(void (*change)(SimScript&)) {
    SimScript script;
    change(script);
    return script;
}

} // namespace

class SimScriptTest : public QObject {
    Q_OBJECT
  private slots:
    void parses_data();
    void parses();
    void reportsTheBadLine_data();
    void reportsTheBadLine();
};

void SimScriptTest::parses_data() {
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<SimScript>("expected");

    // A default-constructed script, the result expected from text that changes nothing.
    const SimScript cooperative;
    QTest::newRow("empty: a cooperative user") << QByteArray() << cooperative;
    QTest::newRow("comments and blank lines only")
        << QByteArray("# nothing to change\n\n   \t\n  # indented comment\n") << cooperative;
    QTest::newRow("reader absent")
        << QByteArray("reader absent") << with([](SimScript& s) { s.readerPresent = false; });
    // Directives apply in order, so a later one overwrites an earlier one.
    QTest::newRow("reader present after absent: the later wins")
        << QByteArray("reader absent\nreader present\n") << cooperative;
    QTest::newRow("probe reply in hex")
        << QByteArray("probe-reply 55 34") << with([](SimScript& s) {
               s.probeReply = {0x55, 0x34};
           });
    // The 0x prefix is optional and accepted in either case.
    QTest::newRow("probe reply with 0x")
        << QByteArray("probe-reply 0x33 0X55") << with([](SimScript& s) {
               s.probeReply = {0x33, 0x55};
           });
    QTest::newRow("open status") << QByteArray("open-status 7")
                                 << with([](SimScript& s) { s.openStatus = 7; });
    // The word never is stored as SimScript::kNever, not as a number.
    QTest::newRow("finger never arrives")
        << QByteArray("arrive-after never")
        << with([](SimScript& s) { s.arriveAfter = SimScript::kNever; });
    QTest::newRow("finger stays down")
        << QByteArray("lift-after never")
        << with([](SimScript& s) { s.liftAfter = SimScript::kNever; });
    QTest::newRow("finger comes back late")
        << QByteArray("return-after 3") << with([](SimScript& s) { s.returnAfter = 3; });
    // poorImages holds one count per capture, capture 1 first. With one argument the count goes to
    // capture 1, while "2 2" puts it in capture 2.
    QTest::newRow("poor images in capture 1 by default")
        << QByteArray("poor-images 4") << with([](SimScript& s) {
               s.poorImages = {4, 0};
           });
    QTest::newRow("poor images in capture 2")
        << QByteArray("poor-images 2 2") << with([](SimScript& s) {
               s.poorImages = {0, 2};
           });
    // With only a count, stopStatus keeps its default; the second argument sets it, as the next
    // row shows.
    QTest::newRow("module stops with status 1")
        << QByteArray("stop-after 6") << with([](SimScript& s) { s.stopAfter = 6; });
    QTest::newRow("module stops with status -1")
        << QByteArray("stop-after 0 -1") << with([](SimScript& s) {
               s.stopAfter = 0;
               s.stopStatus = -1;
           });
    QTest::newRow("merge and upload fail")
        << QByteArray("merge-status 1\nupload-status -3") << with([](SimScript& s) {
               s.mergeStatus = 1;
               s.uploadStatus = -3;
           });
    // A leading tab, a tab or several spaces between words, a trailing comment and CRLF line ends
    // are all accepted.
    QTest::newRow("seed, trailing comment, tabs and CRLF")
        << QByteArray("\tseed\t40   # the 40th\r\narrive-after 0\r\n") << with([](SimScript& s) {
               s.seed = 40;
               s.arriveAfter = 0;
           });
}

void SimScriptTest::parses() {
    QFETCH(QByteArray, text);
    QFETCH(SimScript, expected);
    // The result holds either a script or an error, never both.
    const SimScriptResult result = parseSimScript(text.toStdString());
    const auto* script = std::get_if<SimScript>(&result);
    const auto* error = std::get_if<SimScriptError>(&result);
    // On failure the parser's error text becomes the message, and QVERIFY2 returns, so the script
    // is never dereferenced when null.
    QVERIFY2(script != nullptr, error != nullptr ? error->text().c_str() : "");
    QVERIFY(*script == expected);
}

void SimScriptTest::reportsTheBadLine_data() {
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<QString>("error");

    QTest::newRow("unknown directive after comments")
        << QByteArray("# a user\n\nseed 3\nfrobnicate 3\n")
        << "line 4: unknown directive 'frobnicate'";
    QTest::newRow("reader neither present nor absent")
        << QByteArray("reader maybe") << "line 1: reader: expects 'present' or 'absent'";
    QTest::newRow("status missing")
        << QByteArray("seed 2\nopen-status") << "line 2: open-status: expects one status";
    QTest::newRow("status not a number")
        << QByteArray("merge-status x1") << "line 1: merge-status: 'x1' is not a 32-bit status";
    // 4294967296 is one past the largest unsigned 32-bit value. Since upload-status -3 parses
    // above, statuses may also be negative.
    QTest::newRow("status too wide")
        << QByteArray("upload-status 4294967296")
        << "line 1: upload-status: '4294967296' is not a 32-bit status";
    // Counts take no sign; the word never is the only value that is not a number.
    QTest::newRow("negative count")
        << QByteArray("arrive-after -1") << "line 1: arrive-after: '-1' is not a count or 'never'";
    QTest::newRow("one reply byte")
        << QByteArray("probe-reply 55") << "line 1: probe-reply: expects two bytes in hexadecimal";
    // Blank lines still count, so the line is 3. In hexadecimal, 100 is beyond one byte.
    QTest::newRow("reply byte too big")
        << QByteArray("\n\nprobe-reply 55 100")
        << "line 3: probe-reply: '100' is not a byte in hexadecimal";
    // Only captures 1 and 2 exist.
    QTest::newRow("no capture 3") << QByteArray("poor-images 3 3")
                                  << "line 1: poor-images: the capture must be 1 or 2";
    // A stop status of 0 is rejected, so a module that stopped answering always answers something
    // other than 0.
    QTest::newRow("a stopped module cannot answer 0")
        << QByteArray("stop-after 5 0")
        << "line 1: stop-after: a module that stopped answering cannot answer 0";
    // A seed must lie between 0 and 2147483647.
    QTest::newRow("negative seed")
        << QByteArray("seed -4") << "line 1: seed: '-4' is not a seed from 0 to 2147483647";
}

void SimScriptTest::reportsTheBadLine() {
    QFETCH(QByteArray, text);
    QFETCH(QString, error);
    const SimScriptResult result = parseSimScript(text.toStdString());
    const auto* problem = std::get_if<SimScriptError>(&result);
    QVERIFY(problem != nullptr);
    // The whole error text is compared, including the line number and the directive prefix.
    QCOMPARE(QString::fromStdString(problem->text()), error);
}

QTEST_GUILESS_MAIN(SimScriptTest)
#include "sim_script_test.moc"
