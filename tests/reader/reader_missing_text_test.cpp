// The no-reader box text: the no-reader line alone, or with a second line naming the device
// nodes the user lacks the right to reach.
#include "reader/reader_missing_text.h"
#include <QTest>

using namespace kestrel;

// Registers the vector type so it can be a QTest data column.
Q_DECLARE_METATYPE(std::vector<kestrel::DeviceRefusal>)

namespace {

using Refusals = std::vector<DeviceRefusal>;

// Builds a refusal from a node path and a reason, keeping the table rows short.
DeviceRefusal refused(const char* node, RefusalReason reason) {
    return {node, reason};
}

} // namespace

class ReaderMissingTextTest : public QObject {
    Q_OBJECT
  private slots:
    void text_data();
    void text();
};

void ReaderMissingTextTest::text_data() {
    QTest::addColumn<Refusals>("refusals");
    QTest::addColumn<QString>("expected"); // "：" is the full-width colon U+FF1A

    constexpr auto readWrite = RefusalReason::NoReadWriteAccess;
    constexpr auto command = RefusalReason::NoCommandAccess;
    // The first line every expected text begins with.
    const QString line = QString::fromUtf8("未连接指纹仪!");

    QTest::newRow("no refusal") << Refusals{} << line;
    // None of these six reasons gives a second line; only the two permission reasons do.
    QTest::newRow("refusals not about permission")
        << Refusals{refused("/dev/sg2", RefusalReason::Busy),
                    refused("/dev/sdb", RefusalReason::WriteProtected),
                    refused("/dev/sg3", RefusalReason::Gone),
                    refused("/dev/sg4", RefusalReason::NoMedium),
                    refused("/dev/sg5", RefusalReason::NotADevice),
                    refused("/dev/sg6", RefusalReason::IoError)}
        << line;
    // The second line is the node, a full-width colon, then the reason's text. The escape spells
    // the same colon as the literal one used in the other rows.
    QTest::newRow("one node without read-write access")
        << Refusals{refused("/dev/sg3", readWrite)}
        << QString::fromUtf8("未连接指纹仪!\n/dev/sg3\uFF1A没有读写权限");
    QTest::newRow("only the permission refusal is named")
        << Refusals{refused("/dev/sg2", RefusalReason::Busy), refused("/dev/sg3", readWrite),
                    refused("/dev/sg4", RefusalReason::Gone)}
        << QString::fromUtf8("未连接指纹仪!\n/dev/sg3：没有读写权限");
    // Nodes sharing a reason are joined by "、" in the order given: sg3 comes before sg10, though a
    // name sort would put sg10 first.
    QTest::newRow("two nodes lacking the same right share one entry")
        << Refusals{refused("/dev/sg3", readWrite), refused("/dev/sg10", readWrite)}
        << QString::fromUtf8("未连接指纹仪!\n/dev/sg3、/dev/sg10：没有读写权限");
    QTest::newRow("a command refused through the block node")
        << Refusals{refused("/dev/sdb", command)}
        << QString::fromUtf8("未连接指纹仪!\n/dev/sdb：没有发送SCSI命令的权限");
    // Groups follow the order of each reason's first refusal, and groups are separated by "；". sdd
    // joins sdc's group even though sg3 lies between them.
    QTest::newRow("two rights, in the order first refused")
        << Refusals{refused("/dev/sdc", command), refused("/dev/sg3", readWrite),
                    refused("/dev/sdd", command)}
        << QString::fromUtf8(
               "未连接指纹仪!\n/dev/sdc、/dev/sdd：没有发送SCSI命令的权限；/dev/sg3：没有读写权限");
    // A repeated node is named only once within its group.
    QTest::newRow("a node refused twice is named once")
        << Refusals{refused("/dev/sg3", readWrite), refused("/dev/sg3", readWrite)}
        << QString::fromUtf8("未连接指纹仪!\n/dev/sg3：没有读写权限");
    // Each of the two bytes outside ASCII becomes its own U+FFFD, so the node is not read as
    // UTF-8.
    QTest::newRow("a byte outside ASCII shows as a replacement character")
        << Refusals{refused("/dev/\xC3\xA9", readWrite)}
        << QString::fromUtf8("未连接指纹仪!\n/dev/\uFFFD\uFFFD：没有读写权限");
}

void ReaderMissingTextTest::text() {
    QFETCH(Refusals, refusals);
    QFETCH(QString, expected);
    // The text comes back as UTF-16 and is turned into a QString only for the comparison.
    const std::u16string text = readerMissingText(refusals);
    QCOMPARE(QString::fromStdU16String(text), expected);
    // The first line is always exactly the no-reader line, second line or not.
    QCOMPARE(QString::fromStdU16String(text).section('\n', 0, 0),
             QString::fromUtf8("未连接指纹仪!"));
}

QTEST_GUILESS_MAIN(ReaderMissingTextTest)
#include "reader_missing_text_test.moc"
