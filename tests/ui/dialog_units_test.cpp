// Dialog units to pixels, pinned for known font metrics: a wrong rounding, a swapped axis or
// a wrong divisor changes these numbers.
#include "ui/dialog_units.h"

#include <QtTest>

using namespace kestrel;

Q_DECLARE_METATYPE(DialogRect)

class TestDialogUnits : public QObject {
    Q_OBJECT
  private slots:
    void unitsToPixels_data() {
        QTest::addColumn<int>("cx");
        QTest::addColumn<int>("cy");
        QTest::addColumn<DialogRect>("units");
        QTest::addColumn<DialogRect>("pixels");
        // The login dialog's name box, 129,58 93 x 14: x * cx / 4 and y * cy / 8, truncated.
        QTest::newRow("name box, 6 x 13")
            << 6 << 13 << DialogRect{129, 58, 93, 14} << DialogRect{193, 94, 139, 22};
        QTest::newRow("name box, 7 x 16")
            << 7 << 16 << DialogRect{129, 58, 93, 14} << DialogRect{225, 116, 162, 28};
        QTest::newRow("About box size, 8 x 17")
            << 8 << 17 << DialogRect{0, 0, 170, 62} << DialogRect{0, 0, 340, 131};
        QTest::newRow("main window list, 7 x 17")
            << 7 << 17 << DialogRect{24, 86, 186, 111} << DialogRect{42, 182, 325, 235};
    }
    void unitsToPixels() {
        QFETCH(int, cx);
        QFETCH(int, cy);
        QFETCH(DialogRect, units);
        QFETCH(DialogRect, pixels);
        const DialogRect got = dialogUnitsToPixels(units, BaseUnits{cx, cy});
        QCOMPARE(got.x, pixels.x);
        QCOMPARE(got.y, pixels.y);
        QCOMPARE(got.width, pixels.width);
        QCOMPARE(got.height, pixels.height);
    }

    // The average width of the 52 letters, rounded half up: (advance / 26 + 1) / 2.
    void averageWidth_data() {
        QTest::addColumn<int>("advance");
        QTest::addColumn<int>("width");
        QTest::newRow("12 per pair") << 312 << 6;
        QTest::newRow("13 per pair rounds up") << 338 << 7;
        QTest::newRow("a remainder is dropped first") << 363 << 7;
        QTest::newRow("14 per pair") << 364 << 7;
        QTest::newRow("15 per pair") << 390 << 8;
    }
    void averageWidth() {
        QFETCH(int, advance);
        QFETCH(int, width);
        QCOMPARE(averageCharWidth(advance), width);
    }
};

QTEST_GUILESS_MAIN(TestDialogUnits)
#include "dialog_units_test.moc"
