// The simulated reader driven by the real enrolment sequence: the default cooperative user,
// each scripted fault, the templates it hands out, and its installation from the environment.
#include "reader/capture_template.h"
#include "reader/reader_backends.h"
#include "recording_window.h"
#include "sim/install_simulated_reader.h"
#include <QTemporaryDir>
#include <QTest>
#include <sstream>

using namespace kestrel;
using kestrel::test::RecordingWindow;

namespace {

// Runs of equal items written once with a count: "a*3 b".
template <typename List> QString compress(const List& items) {
    // Walks the list once: for the item at i it counts how many equal items follow, writes the
    // item once, adds "*count" only when the run is longer than one, then jumps i past the run.
    // For example, {GetImage, GetImage, GetImage, GenChar} gives "GetImage*3 GenChar". QVariant
    // turns each item into text, so one helper serves both the call names and the recorded pauses.
    // An empty list gives an empty string, which is what the data rows write for "nothing
    // happened".
    QStringList out;
    for (qsizetype i = 0; i < qsizetype(items.size());) {
        qsizetype run = 1;
        while (i + run < qsizetype(items.size()) && items[i + run] == items[i]) {
            ++run;
        }
        const QString item = QVariant::fromValue(items[i]).toString();
        out << (run > 1 ? item + "*" + QString::number(run) : item);
        i += run;
    }
    return out.join(' ');
}

// Drops every "PS" from the recorded call names so the data rows can write "GetImage" for
// "PSGetImage".
QStringList names(const SimulatedModule& module) {
    QStringList list;
    for (const std::string& name : module.callNames()) {
        list << QString::fromStdString(name).remove("PS");
    }
    return list;
}

// A script that fails to parse stops the whole run through qFatal, so a typo in a data row cannot
// pass for a scripted fault. Otherwise the variant holds the script, which is returned.
SimScript parsed(const QByteArray& text) {
    const SimScriptResult result = parseSimScript(text.toStdString());
    if (const auto* error = std::get_if<SimScriptError>(&result)) {
        qFatal("bad test script: %s", error->text().c_str());
    }
    return std::get<SimScript>(result);
}

} // namespace

class SimulatedReaderTest : public QObject {
    Q_OBJECT
  private slots:
    void cooperativeUserGivesTheExpectedTemplates();
    void templatesFollowTheDocumentedFormula();
    void scriptedFaults_data();
    void scriptedFaults();
    void readsTheScriptFromTheEnvironment_data();
    void readsTheScriptFromTheEnvironment();
    void installsItselfAsTheReader();
};

// An empty SimScript is the cooperative user. The reader's own module and drive are passed
// explicitly, so nothing needs to be installed.
void SimulatedReaderTest::cooperativeUserGivesTheExpectedTemplates() {
    SimulatedReader reader{SimScript{}};
    QStringList timeline;
    RecordingWindow window(&timeline);
    ModuleState module;
    // The template lands in this zeroed buffer, which is compared whole with the module's expected
    // template.
    SimTemplate area{};

    QCOMPARE(CaptureTemplate(window, module, area.data(), reader.module, reader.drive), 1);
    QVERIFY(area == reader.module.expectedTemplate(0));
    // Two attempts without a finger (1000 ms each), then one lift poll (100 ms): about 2 s.
    QCOMPARE(timeline.join(' '), QString("pause1000 P1 pause1000 P1 pause100 LIFT"));
    // 1000 + 1000 + 100: the same three pauses that the timeline shows.
    QCOMPARE(window.pausedMilliseconds(), 2100);
    // The first GetImage call after the open misses twice before the finger is found. The second
    // group holds one lift poll that still sees the finger, one that sees it lifted, and one that
    // finds it back. Every call after the open carries handle 1.
    QCOMPARE(
        reader.module.calls(),
        (std::vector<std::string>{
            "PSAutoOpen(-1, ptr, 0xFFFFFFFF, 0, 1)", "PSGetImage(1, 0xFFFFFFFF)",
            "PSGetImage(1, 0xFFFFFFFF)", "PSGetImage(1, 0xFFFFFFFF)", "PSGenChar(1, 0xFFFFFFFF, 1)",
            "PSGetImage(1, 0xFFFFFFFF)", "PSGetImage(1, 0xFFFFFFFF)", "PSGetImage(1, 0xFFFFFFFF)",
            "PSGenChar(1, 0xFFFFFFFF, 2)", "PSRegModule(1, 0xFFFFFFFF)",
            "PSUpChar(1, 0xFFFFFFFF, 2, ptr, ptr)", "PSCloseDeviceEx(1)"}));
    // 512 is also the size of SimTemplate, whose last index, 511, is checked in the formula test.
    QCOMPARE(module.templateLength, 512);

    // The next enrolment opens a new handle and gets the next seed's template.
    QCOMPARE(CaptureTemplate(window, module, area.data(), reader.module, reader.drive), 1);
    QVERIFY(area == reader.module.expectedTemplate(1));
    QVERIFY(area != reader.module.expectedTemplate(0));
    QCOMPARE(reader.module.calls().back(), std::string("PSCloseDeviceEx(2)"));
    QVERIFY(!reader.module.isOpen());
    QCOMPARE(reader.drive.openHandles(), std::size_t{0});
    // One probe for each of the two enrolments.
    QCOMPARE(reader.drive.probes(), 2);
    // After a close, the state's handle is back at -1.
    QCOMPARE(module.deviceHandle, -1);
}

void SimulatedReaderTest::templatesFollowTheDocumentedFormula() {
    // The checks pin byte i to (seed*31 + i*7) % 256. For seed 5, t[20] is (155 + 140) % 256 = 39,
    // and t[511] is (155 + 3577) % 256 = 148.
    const SimTemplate t = SimulatedModule::templateForSeed(5);
    QCOMPARE(t[0], std::uint8_t{155}); // 5*31
    QCOMPARE(t[20], std::uint8_t{(155 + 140) % 256});
    QCOMPARE(t[511], std::uint8_t{(155 + 511 * 7) % 256});
    // A "seed" directive shifts every enrolment's seed: enrolment n gets seed 40 + n, so 0 gives
    // 40 and 3 gives 43.
    const SimulatedModule module(parsed("seed 40"));
    QVERIFY(module.expectedTemplate(0) == SimulatedModule::templateForSeed(40));
    QVERIFY(module.expectedTemplate(3) == SimulatedModule::templateForSeed(43));
}

// The columns are the script text, CaptureTemplate's result, the compressed call names, the
// compressed pauses in milliseconds, the alias of the last status, and the last message box as
// title alias/text alias. An empty string means nothing of that kind was recorded.
void SimulatedReaderTest::scriptedFaults_data() {
    QTest::addColumn<QByteArray>("script");
    QTest::addColumn<int>("result");
    QTest::addColumn<QString>("calls");
    QTest::addColumn<QString>("pauses");
    QTest::addColumn<QString>("lastStatus");
    QTest::addColumn<QString>("box");

    const QString good = "AutoOpen GetImage*3 GenChar GetImage*3 GenChar RegModule UpChar "
                         "CloseDeviceEx";
    // No module call, pause or status happens at all. The two rows only differ in their script, so
    // a wrong probe reply ends the capture the same way as a missing reader.
    QTest::newRow("reader absent") << QByteArray("reader absent") << 0 << ""
                                   << ""
                                   << ""
                                   << "MISSING/ADD";
    QTest::newRow("probe answers the wrong bytes") << QByteArray("probe-reply 55 34") << 0 << ""
                                                   << ""
                                                   << ""
                                                   << "MISSING/ADD";
    // Only the open is called, with no close after it. The capture stops with a status and no box.
    QTest::newRow("open fails") << QByteArray("open-status 3") << 0 << "AutoOpen"
                                << ""
                                << "MISSING"
                                << "";
    // The wait for the first finger gives up after 10 GetImage calls, each followed by a 1000 ms
    // pause, then closes.
    QTest::newRow("finger never arrives")
        << QByteArray("arrive-after never") << 0 << "AutoOpen GetImage*10 CloseDeviceEx"
        << "1000*10"
        << "P1"
        << "";
    // The 12 GetImage calls are 2 lift polls (one 100 ms pause) followed by 10 unanswered attempts
    // at the second finger.
    QTest::newRow("finger never comes back")
        << QByteArray("return-after never") << 0
        << "AutoOpen GetImage*3 GenChar GetImage*12 CloseDeviceEx"
        << "1000*2 100 1000*10"
        << "P2"
        << "";
    // Each poor image costs one GetImage/GenChar pair and a 1000 ms pause. The 5 pauses are 2
    // misses plus 3 poor images, and the fourth image is good.
    QTest::newRow("three poor images, then a good one")
        << QByteArray("poor-images 3") << 1
        << "AutoOpen GetImage*3 GenChar GetImage GenChar GetImage GenChar GetImage GenChar "
           "GetImage*3 GenChar RegModule UpChar CloseDeviceEx"
        << "1000*5 100"
        << "LIFT"
        << "";
    // The capture gives up after 10 GenChar calls. Its 12 pauses are 2 misses plus 10 poor images.
    QTest::newRow("ten poor images")
        << QByteArray("poor-images 10") << 0
        << "AutoOpen GetImage*3 GenChar GetImage GenChar GetImage GenChar GetImage GenChar "
           "GetImage GenChar GetImage GenChar GetImage GenChar GetImage GenChar GetImage GenChar "
           "GetImage GenChar CloseDeviceEx"
        << "1000*12"
        << "POOR"
        << "";
    // The lift wait stops after 100 pauses of 100 ms, which is 101 polls.
    QTest::newRow("finger stays down") << QByteArray("lift-after never") << 0
                                       << "AutoOpen GetImage*3 GenChar GetImage*101 "
                                          "CloseDeviceEx"
                                       << "1000*2 100*100"
                                       << "LIFT"
                                       << "";
    // The module answers 5 calls: the open, three GetImage and the GenChar. The 6th call gets no
    // answer and ends the capture with no further pause.
    QTest::newRow("module stops answering in the lift wait")
        << QByteArray("stop-after 5") << 0 << "AutoOpen GetImage*3 GenChar GetImage CloseDeviceEx"
        << "1000*2"
        << "P1"
        << "";
    // A silent module after the open looks just like a finger that never arrives: 10 attempts of
    // 1000 ms.
    QTest::newRow("module stops answering after the open")
        << QByteArray("stop-after 1") << 0 << "AutoOpen GetImage*10 CloseDeviceEx"
        << "1000*10"
        << "P1"
        << "";
    // A failed merge stops before the upload, yet the device is still closed.
    QTest::newRow("merge fails")
        << QByteArray("merge-status 1") << 0
        << "AutoOpen GetImage*3 GenChar GetImage*3 GenChar RegModule CloseDeviceEx"
        << "1000*2 100"
        << "FAIL"
        << "";
    QTest::newRow("upload fails") << QByteArray("upload-status 1") << 0
                                  << "AutoOpen GetImage*3 GenChar GetImage*3 GenChar RegModule "
                                     "UpChar CloseDeviceEx"
                                  << "1000*2 100"
                                  << "FAIL"
                                  << "";
    // With no waiting at all, no pause is made and no status is shown.
    QTest::newRow("a finger already down, lifted and back at once")
        << QByteArray("arrive-after 0\nlift-after 0") << 1
        << "AutoOpen GetImage GenChar GetImage*2 GenChar RegModule UpChar CloseDeviceEx"
        << ""
        << ""
        << "";
    // A script holding only a comment acts as the default, so it must match the cooperative run.
    QTest::newRow("cooperative") << QByteArray("# nothing") << 1 << good << "1000*2 100"
                                 << "LIFT"
                                 << "";
}

void SimulatedReaderTest::scriptedFaults() {
    QFETCH(QByteArray, script);
    QFETCH(int, result);
    QFETCH(QString, calls);
    QFETCH(QString, pauses);
    QFETCH(QString, lastStatus);
    QFETCH(QString, box);

    SimulatedReader reader{parsed(script)};
    QStringList timeline;
    RecordingWindow window(&timeline);
    ModuleState module;
    SimTemplate area{};

    // The calls after the comparison check that every row, failed or not, leaves the module
    // closed, the drive without open handles, and the state's handle at -1.
    QCOMPARE(CaptureTemplate(window, module, area.data(), reader.module, reader.drive), result);
    QCOMPARE(compress(names(reader.module)), calls);
    QCOMPARE(compress(window.pauses), pauses);
    QCOMPARE(window.statuses.isEmpty() ? QString() : RecordingWindow::alias(window.statuses.last()),
             lastStatus);
    // A box is recorded as "title|text". section(0, 0) takes the part before the first '|' and
    // section(1) takes everything after it, and each part is reduced to its alias.
    QCOMPARE(window.boxes.isEmpty()
                 ? QString()
                 : RecordingWindow::alias(window.boxes.last().section('|', 0, 0)) + "/" +
                       RecordingWindow::alias(window.boxes.last().section('|', 1)),
             box);
    if (result == 1) {
        // The buffer is only checked after a success.
        QVERIFY(area == reader.module.expectedTemplate(0));
    }
    QVERIFY(!reader.module.isOpen());
    QCOMPARE(reader.drive.openHandles(), std::size_t{0});
    QCOMPARE(module.deviceHandle, -1);
}

void SimulatedReaderTest::readsTheScriptFromTheEnvironment_data() {
    QTest::addColumn<bool>("setVariable");
    QTest::addColumn<bool>("writeFile");
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<bool>("readerPresent");
    QTest::addColumn<QString>("message"); // what stderr gets, after the file's path

    // The rows cover: no variable (silent default), a good file, a file that fails to parse, and a
    // variable naming a file that does not exist.
    QTest::newRow("no variable: the default") << false << false << QByteArray() << true << "";
    QTest::newRow("a good script")
        << true << true << QByteArray("# absent\nreader absent\n") << false << "";
    QTest::newRow("a bad script: the default and the line")
        << true << true << QByteArray("reader absent\nbogus 1\n") << true
        << ": line 2: unknown directive 'bogus'; using the default script\n";
    QTest::newRow("a missing file: the default")
        << true << false << QByteArray() << true
        << " named by KESTREL_SIM_SCRIPT; using the default script\n";
}

void SimulatedReaderTest::readsTheScriptFromTheEnvironment() {
    QFETCH(bool, setVariable);
    QFETCH(bool, writeFile);
    QFETCH(QByteArray, content);
    QFETCH(bool, readerPresent);
    QFETCH(QString, message);

    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.filePath("script.txt");
    if (writeFile) {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        // The QFile is destroyed at the end of this block, which flushes and closes the file
        // before it is read.
        file.write(content);
    }
    if (setVariable) {
        qputenv(kScriptVariable, path.toLocal8Bit());
    } else {
        qunsetenv(kScriptVariable);
    }
    std::ostringstream errors;
    const SimScript script = simScriptFromEnvironment(errors);
    // The variable is cleared right after it is read, so that later rows and tests do not inherit
    // it.
    qunsetenv(kScriptVariable);

    QCOMPARE(script.readerPresent, readerPresent);
    const QString written = QString::fromStdString(errors.str());
    if (message.isEmpty()) {
        QCOMPARE(written, QString());
    } else {
        // The path lies in a fresh temporary directory, so only the prefix, the path and the
        // ending are checked, not the exact text.
        QVERIFY2(written.startsWith("kestrel-sim: ") && written.endsWith(message) &&
                     written.contains(path),
                 qPrintable(written));
    }
}

void SimulatedReaderTest::installsItselfAsTheReader() {
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.filePath("script.txt");
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("reader absent\n");
    // Closing here writes the file out before installSimulatedReader reads it.
    file.close();
    qputenv(kScriptVariable, path.toLocal8Bit());
    // This install reads its script from the file named by the variable.
    SimulatedReader& reader = installSimulatedReader();
    qunsetenv(kScriptVariable);

    QVERIFY(&installedModuleLibrary() == &reader.module);
    QVERIFY(&installedStorageBus() == &reader.drive);
    QStringList timeline;
    RecordingWindow window(&timeline);
    ModuleState module;
    SimTemplate area{};
    // No backends are passed here, so the capture goes through the ones just installed, and the
    // script's absent reader shows only a box.
    QCOMPARE(CaptureTemplate(window, module, area.data()), 0);
    QCOMPARE(timeline.join(' '), QString("box:MISSING/ADD"));

    // A second install replaces the first.
    SimulatedReader& second = installSimulatedReader(SimScript{});
    QVERIFY(&installedModuleLibrary() == &second.module);
    QCOMPARE(CaptureTemplate(window, module, area.data()), 1);
    QVERIFY(area == second.module.expectedTemplate(0));
    // Installs null backends, undoing this test's installation before the process goes on.
    installReaderBackends(nullptr, nullptr);
}

// Q_OBJECT in a .cpp file needs the .moc file included at its end, and the main uses no GUI
// application.
QTEST_GUILESS_MAIN(SimulatedReaderTest)
#include "simulated_reader_test.moc"
