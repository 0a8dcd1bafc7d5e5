// The two-capture enrolment against a scripted module library and a fake storage bus. Each row
// compares the whole timeline of library calls, pauses, status texts and boxes, so the order
// (pause, then prompt, then the count) is checked together with the result and the area.
#include "fake_storage_bus.h"
#include "linux/hardware_reader.h"
#include "reader/capture_template.h"
#include "reader/reader_backends.h"
#include "recording_window.h"
#include "scripted_module_library.h"
#include <QTest>
#include <array>

using namespace kestrel;
using namespace kestrel::test;

namespace {

// Areas are filled with this before the call, so an area left alone is recognisable.
constexpr std::uint8_t kUntouched = 0xEE;

// Joins the given number of copies of a token string with single spaces, so repeat("get pause1000
// P1", 2) gives "get pause1000 P1 get pause1000 P1"; zero copies give an empty string.
QString repeat(const QString& tokens, int times) {
    QStringList parts;
    for (int i = 0; i < times; ++i) {
        parts << tokens;
    }
    return parts.join(' ');
}

// Builds a run of one status for a script, so times(9, 2) << 0 gives nine 2s followed by a 0; the
// rows below use runs of 2 from the image call as attempts without a finger.
QList<int> times(int count, int status) {
    return QList<int>(count, status);
}

// Only sdb is removable; sda is openable but the tests below expect only sdb to be opened and
// closed by the probe.
QList<FakeDevice> readerAttached() {
    return {{"sda", StorageDeviceType::Other, true, {}},
            {"sdb", StorageDeviceType::Removable, true, QByteArray("\x55\x33", 2)}};
}

// What the area holds afterwards: "template", "zeros" or "untouched".
QString areaContent(const std::array<std::uint8_t, 512>& area) {
    // Each flag starts true and drops at the first byte that disagrees, so after the loop at most
    // one reading usually survives.
    bool isTemplate = true;
    bool isZeros = true;
    bool isUntouched = true;
    for (int i = 0; i < 512; ++i) {
        isTemplate = isTemplate && area[i] == ScriptedModuleLibrary::templateByte(i);
        isZeros = isZeros && area[i] == 0;
        isUntouched = isUntouched && area[i] == kUntouched;
    }
    // The checks run in this order, so template wins over zeros, and zeros over untouched; "mixed"
    // covers an area that matches none of the three fully.
    return isTemplate ? "template" : isZeros ? "zeros" : isUntouched ? "untouched" : "mixed";
}

// Tokens of the steps that repeat.
const QString kNoFinger1 = "get pause1000 P1";
// Same failed attempt as in capture 1; only the prompt token after the pause tells the two
// captures apart.
const QString kNoFinger2 = "get pause1000 P2";
const QString kGood1 = "get gen1";
// A single poll with no pause: the first lift poll already sees the finger gone.
const QString kLiftedAtOnce = "get";
const QString kGood2 = "get gen2";
// Merge, then upload; the rows expect only "up" to leave the template in the area.
const QString kMergeUpload = "reg up";

} // namespace

// Each slot builds its own recorder, module state, library, bus and buffer, so no row carries
// state into another.
class CaptureTemplateTest : public QObject {
    Q_OBJECT
  private slots:
    void enrols_data();
    void enrols();
    void noReaderCallsNothing_data();
    void noReaderCallsNothing();
    void twoEnrolmentsInARow();
    void usesTheInstalledBackends();
    void hardwareReaderReplacesInstalledBackends();
};

void CaptureTemplateTest::enrols_data() {
    QTest::addColumn<ModuleScript>("script");
    QTest::addColumn<int>("result");
    QTest::addColumn<QString>("timeline");
    QTest::addColumn<QString>("area");

    // After a good first image: lift seen at once, a good second image, merge, upload and close.
    const QString goodTail = QStringList{kLiftedAtOnce, kGood2, kMergeUpload, "close"}.join(' ');

    // Images {0, 2, 0}: the first get succeeds, the 2 at the first lift poll means the finger is
    // gone, and the third get succeeds, so no P1 prompt appears.
    QTest::newRow("finger already down: no prompt")
        << ModuleScript{.images = {0, 2, 0}} << 1 << "open get gen1 get get gen2 reg up close"
        << "template";
    QTest::newRow("9 failed attempts then a good image")
        << ModuleScript{.images = times(9, 2) << 0 << 2 << 0} << 1
        << "open " + repeat(kNoFinger1, 9) + " " + kGood1 + " " + goodTail << "template";
    // imageRest makes every get fail; the tenth pause and prompt are still recorded, then close
    // follows with no eleventh get.
    QTest::newRow("10 failed attempts end after the 10th pause")
        << ModuleScript{.imageRest = 2} << 0 << "open " + repeat(kNoFinger1, 10) + " close"
        << "untouched";
    // Capture 2 counts its failures on its own: the one success in capture 1 does not shorten its
    // ten.
    QTest::newRow("10 failed attempts in capture 2")
        << ModuleScript{.images = {0, 2}, .imageRest = 2} << 0
        << "open get gen1 get " + repeat(kNoFinger2, 10) + " close"
        << "untouched";
    // 18 failed attempts overall still succeed, so the count of failed attempts starts again after
    // the poor image, which itself pauses without a prompt.
    QTest::newRow("9 failures, a poor image, 9 more: still going")
        << ModuleScript{.images = times(9, 2) << 0 << times(9, 2) << 0 << 2 << 0, .features = {3}}
        << 1
        << "open " + repeat(kNoFinger1, 9) + " get gen1 POOR pause1000 " + repeat(kNoFinger1, 9) +
               " " + kGood1 + " " + goodTail
        << "template";
    // After a poor second image the timeline goes straight to the pause and P2, with no lift polls
    // in between.
    QTest::newRow("a poor second image repeats capture 2 without a lift wait")
        << ModuleScript{.images = {0, 2, 0, 2, 0}, .features = {0, 3}} << 1
        << "open get gen1 get get gen2 POOR pause1000 " + kNoFinger2 + " " + kGood2 +
               " reg up close"
        << "template";
    // The 2 at the first lift poll ends the wait; the next two 2s are then failed attempts of
    // capture 2, each prompting P2.
    QTest::newRow("finger lifted before the wait: capture 2 prompts at once")
        << ModuleScript{.images = {0, 2, 2, 2, 0}} << 1
        << "open get gen1 get " + repeat(kNoFinger2, 2) + " get gen2 reg up close"
        << "template";
    // A 0 at a lift poll means the finger is still down: each adds pause100 and LIFT before the
    // next poll.
    QTest::newRow("finger lifts after two polls")
        << ModuleScript{.images = {0, 0, 0, 2, 0}} << 1
        << "open get gen1 get pause100 LIFT get pause100 LIFT get get gen2 reg up close"
        << "template";
    // The lift wait gives up after 100 polls and closes; nothing reaches the area.
    QTest::newRow("finger never lifted: 100 polls, then the end")
        << ModuleScript{.imageRest = 0} << 0
        << "open get gen1 get " + repeat("pause100 LIFT get", 100) + " close"
        << "untouched";
    // Status 1 during the lift wait ends at once, with no pause or LIFT after it.
    QTest::newRow("module stops answering in the lift wait")
        << ModuleScript{.images = {0, 0, 0}, .imageRest = 1} << 0
        << "open get gen1 get pause100 LIFT get pause100 LIFT get close"
        << "untouched";
    QTest::newRow("module gone at the first lift poll")
        << ModuleScript{.images = {0, -1}} << 0 << "open get gen1 get close"
        << "untouched";
    // Twelve images: ten for capture 1, whose first nine extract poorly, then the lift poll and
    // capture 2.
    QTest::newRow("9 poor images then a good one")
        << ModuleScript{.images = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 2, 0}, .features = times(9, 5)}
        << 1 << "open " + repeat("get gen1 POOR pause1000", 9) + " " + kGood1 + " " + goodTail
        << "template";
    // Ten poor images end capture 1 after the tenth pause, without an eleventh get.
    QTest::newRow("10 poor images end capture 1")
        << ModuleScript{.imageRest = 0, .featureRest = 5} << 0
        << "open " + repeat("get gen1 POOR pause1000", 10) + " close"
        << "untouched";
    QTest::newRow("10 poor images end capture 2")
        << ModuleScript{.images = {0, 2}, .imageRest = 0, .features = {0}, .featureRest = 5} << 0
        << "open get gen1 get " + repeat("get gen2 POOR pause1000", 10) + " close"
        << "untouched";
    // No handle is stored, so no close is recorded; MISSING is a status text, and enrols checks
    // that no box appears.
    QTest::newRow("open fails: status, no box, nothing to close")
        << ModuleScript{.openStatus = 1, .openHandle = -1} << 0 << "open MISSING"
        << "untouched";
    // A failing status with a stored handle still leads to close, and enrols checks the handle is
    // back at -1.
    QTest::newRow("open fails with status 7 but stores a handle: closed")
        << ModuleScript{.openStatus = 7, .openHandle = 9} << 0 << "open MISSING close"
        << "untouched";
    // A failed merge leaves zeros in the area rather than the 0xEE filler.
    QTest::newRow("merge fails: no upload, zeros")
        << ModuleScript{.images = {0, 2, 0}, .mergeStatus = 1} << 0
        << "open get gen1 get get gen2 reg FAIL close"
        << "zeros";
    QTest::newRow("merge fails with status -5")
        << ModuleScript{.images = {0, 2, 0}, .mergeStatus = -5} << 0
        << "open get gen1 get get gen2 reg FAIL close"
        << "zeros";
    // A failed upload also leaves zeros, and templateLength stays 0.
    QTest::newRow("upload fails") << ModuleScript{.images = {0, 2, 0}, .uploadStatus = 1} << 0
                                  << "open get gen1 get get gen2 reg up FAIL close"
                                  << "zeros";
    // 99 and -7 from the image call count as failed attempts, 255 from the extraction as a
    // poor image; 99 in the lift wait ends it.
    QTest::newRow("unnamed statuses during the captures")
        << ModuleScript{.images = {99, 0, 0, 2, -7, 0}, .features = {255, 0, 0}} << 1
        << "open get pause1000 P1 get gen1 POOR pause1000 get gen1 get get pause1000 P2 get gen2 "
           "reg up close"
        << "template";
    // Unlike in the captures, 99 during the lift wait ends the enrolment.
    QTest::newRow("unnamed status 99 in the lift wait")
        << ModuleScript{.images = {0, 99}} << 0 << "open get gen1 get close"
        << "untouched";
}

void CaptureTemplateTest::enrols() {
    QFETCH(ModuleScript, script);
    QFETCH(int, result);
    QFETCH(QString, timeline);
    QFETCH(QString, area);

    QStringList recorded;
    RecordingWindow window(&recorded);
    ModuleState module;
    ScriptedModuleLibrary library(script, &recorded);
    FakeStorageBus bus(readerAttached());
    std::array<std::uint8_t, 512> buffer;
    // The filler makes an area nobody wrote distinguishable from one cleared to zeros.
    buffer.fill(kUntouched);

    // The five-argument form takes the library and bus directly rather than the installed ones.
    QCOMPARE(CaptureTemplate(window, module, buffer.data(), library, bus), result);
    QCOMPARE(recorded.join(' '), timeline);
    QCOMPARE(areaContent(buffer), area);
    // Holds for every row, including the failed open that stored handle 9.
    QCOMPARE(module.deviceHandle, -1);
    // A successful upload stores its length in the window's member (nothing else writes it).
    QCOMPARE(module.templateLength, timeline.endsWith(QStringLiteral(" up close"))
                                        ? ScriptedModuleLibrary::kReportedLength
                                        : 0);
    // Every enrols row has the reader attached, so no box is shown, whatever the outcome.
    QVERIFY(window.boxes.isEmpty());
    // The probe's handle was closed at once.
    QCOMPARE(bus.opened, QStringList{"sdb"});
    // Every row, even a failed open, probes sdb once and closes it again.
    QCOMPARE(bus.closed, QStringList{"sdb"});
}

// No reader: the box names what the bus could not reach for lack of permission, and nothing
// else happens.
void CaptureTemplateTest::noReaderCallsNothing_data() {
    QTest::addColumn<QList<FakeDevice>>("devices");
    QTest::addColumn<QStringList>("opened");
    QTest::addColumn<QString>("timeline");
    QTest::addColumn<QString>("box"); // "text|caption"; "：" is the full-width colon U+FF1A

    // sda gives the two bytes that readerAttached's sdb gives but is not removable and is never
    // opened; sdb is opened and closed but replies with a different second byte, so no reader is
    // found.
    QTest::newRow("the only answering device is not removable, the removable one answers 55 34")
        << QList<FakeDevice>{{"sda", StorageDeviceType::Other, true, QByteArray("\x55\x33", 2)},
                             {"sdb", StorageDeviceType::Removable, true, QByteArray("\x55\x34", 2)}}
        << QStringList{"sdb"} << "box:MISSING/ADD" << QStringLiteral("未连接指纹仪!|添加用户!");
    // A Busy refusal adds nothing to the box; open failed, so nothing was opened.
    QTest::newRow("a refusal that is not about permission: the system's line alone")
        << QList<FakeDevice>{{"sdb", StorageDeviceType::Removable, false, QByteArray("\x55\x33", 2),
                              RefusalReason::Busy}}
        << QStringList{} << "box:MISSING/ADD" << QStringLiteral("未连接指纹仪!|添加用户!");
    // Only NoReadWriteAccess appends a second line with the device path and the permission text to
    // the box.
    QTest::newRow("the reader's node may not be opened for reading and writing")
        << QList<FakeDevice>{{"sdb", StorageDeviceType::Removable, false, QByteArray("\x55\x33", 2),
                              RefusalReason::NoReadWriteAccess}}
        << QStringList{} << QStringLiteral("box:?未连接指纹仪!\n/dev/sdb\uFF1A没有读写权限/ADD")
        << QStringLiteral("未连接指纹仪!\n/dev/sdb\uFF1A没有读写权限|添加用户!");
}

void CaptureTemplateTest::noReaderCallsNothing() {
    QFETCH(QList<FakeDevice>, devices);
    QFETCH(QStringList, opened);
    QFETCH(QString, timeline);
    QFETCH(QString, box);

    QStringList recorded;
    RecordingWindow window(&recorded);
    ModuleState module;
    ScriptedModuleLibrary library(ModuleScript{.images = {0, 2, 0}}, &recorded);
    FakeStorageBus bus(devices);
    std::array<std::uint8_t, 512> buffer;
    buffer.fill(kUntouched);

    // Without a reader the call returns 0 before any module call, as libraryCalls checks below.
    QCOMPARE(CaptureTemplate(window, module, buffer.data(), library, bus), 0);
    QCOMPARE(recorded.join(' '), timeline);
    QCOMPARE(window.boxes, QStringList{box});
    QCOMPARE(library.libraryCalls, 0);
    QVERIFY(window.statuses.isEmpty());
    QCOMPARE(module.deviceHandle, -1);
    QCOMPARE(areaContent(buffer), QString("untouched"));
    QCOMPARE(bus.opened, opened);
    // Every device the probe opened is closed again, in the same order.
    QCOMPARE(bus.closed, bus.opened);
}

// Both runs share window, module state, buffer and bus; only the scripted library differs.
void CaptureTemplateTest::twoEnrolmentsInARow() {
    QStringList recorded;
    RecordingWindow window(&recorded);
    ModuleState module;
    // The first finger is already down; the second arrives after one failed attempt.
    ScriptedModuleLibrary first(ModuleScript{.images = {0, 2, 0}}, &recorded);
    ScriptedModuleLibrary second(ModuleScript{.images = {2, 0, 2, 0}}, &recorded);
    FakeStorageBus bus(readerAttached());
    std::array<std::uint8_t, 512> buffer{};

    QCOMPARE(CaptureTemplate(window, module, buffer.data(), first, bus), 1);
    QCOMPARE(module.deviceHandle, -1);
    // Marks the boundary between the two runs in the shared timeline.
    recorded << "|";
    // The module state is reused, so this run depends on the first having put the handle back to
    // -1.
    QCOMPARE(CaptureTemplate(window, module, buffer.data(), second, bus), 1);
    QCOMPARE(module.deviceHandle, -1);
    // The second script starts with a 2, so its timeline begins with one failed attempt and its P1
    // prompt.
    QCOMPARE(recorded.join(' '), QString("open get gen1 get get gen2 reg up close | open " +
                                         kNoFinger1 + " get gen1 get get gen2 reg up close"));
    // Each run probes anew, so sdb is opened and closed twice.
    QCOMPARE(bus.opened, (QStringList{"sdb", "sdb"}));
    QCOMPARE(bus.closed, bus.opened);
}

// Puts the program's own backends back when a test that installed others ends, however it
// ends, so that nothing points at the test's objects afterwards.
struct HardwareReaderRestorer {
    // Runs on every exit from the test, a failed QCOMPARE included.
    ~HardwareReaderRestorer() { installHardwareReader(); }
};

// The two-argument form asks the installed module library and storage bus: the probe's open
// and close go to the installed bus, every module call to the installed library.
void CaptureTemplateTest::usesTheInstalledBackends() {
    QStringList recorded;
    RecordingWindow window(&recorded);
    ModuleState module;
    ScriptedModuleLibrary library(ModuleScript{.images = {0, 2, 0}}, &recorded);
    FakeStorageBus bus(readerAttached());
    // Declared after library and bus, so it is destroyed first and the hardware backends are back
    // before the test's objects go away.
    const HardwareReaderRestorer restorer;
    installReaderBackends(&library, &bus);
    std::array<std::uint8_t, 512> buffer{};

    // The three-argument form reaches the library and bus only through what was installed above.
    QCOMPARE(CaptureTemplate(window, module, buffer.data()), 1);
    QCOMPARE(recorded.join(' '), QString("open get gen1 get get gen2 reg up close"));
    QCOMPARE(bus.opened, QStringList{"sdb"});
    QCOMPARE(bus.closed, bus.opened);
}

// installHardwareReader replaces backends a test installed by the hardware ones.
void CaptureTemplateTest::hardwareReaderReplacesInstalledBackends() {
    QStringList recorded;
    // An empty script: this test makes no module call, it only compares installed objects.
    ScriptedModuleLibrary library(ModuleScript{}, &recorded);
    FakeStorageBus bus(readerAttached());
    const HardwareReaderRestorer restorer;
    installReaderBackends(&library, &bus);
    // Compared by address: the installed backends are the very objects passed in.
    QVERIFY(&installedModuleLibrary() == &library);
    QVERIFY(&installedStorageBus() == &bus);

    // After this, the destructor of restorer installs the hardware backends a second time, which
    // the test does not depend on.
    installHardwareReader();
    QVERIFY(&installedModuleLibrary() == &hardwareModuleLibrary());
    QVERIFY(&installedStorageBus() == &hardwareStorageBus());
}

QTEST_GUILESS_MAIN(CaptureTemplateTest)
#include "capture_template_test.moc"
