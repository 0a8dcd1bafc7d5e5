// The hardware module library loader: calls reach a real shared object with their arguments,
// and a missing library or function is an open that failed, never a crash.
#include "linux/dl_module_library.h"
#include <QTest>
#include <array>
#include <dlfcn.h>

using namespace kestrel;

class DlModuleLibraryTest : public QObject {
    Q_OBJECT
  private slots:
    void unusableLibraryFailsTheOpen_data();
    void unusableLibraryFailsTheOpen();
    void forwardsEveryCallWithItsArguments();
    void loadsOnlyAtTheOpen();
};

void DlModuleLibraryTest::unusableLibraryFailsTheOpen_data() {
    QTest::addColumn<QString>("library");
    QTest::newRow("no such library") << "libKestrelNoSuchModuleLibrary.so";
    QTest::newRow("library without the upload function") << KESTREL_FAKE_PARTIAL_LIBRARY;
}

void DlModuleLibraryTest::unusableLibraryFailsTheOpen() {
    QFETCH(QString, library);
    DlModuleLibrary module(library.toStdString());
    std::int32_t handle = -1;
    std::int32_t unused = 0;
    const std::int32_t opened = module.PSAutoOpen(&handle, &unused, 0xFFFFFFFFu, 0, 1);
    QVERIFY(opened != 0);
    QCOMPARE(handle, -1);
    QVERIFY(!module.isLoaded());

    // Every other call answers neither success nor "no finger", so the enrolment ends.
    std::array<std::uint8_t, 512> area{};
    std::int32_t length = 0;
    QCOMPARE(module.PSGetImage(handle, 0xFFFFFFFFu), DlModuleLibrary::kNotLoaded);
    QCOMPARE(module.PSGenChar(handle, 0xFFFFFFFFu, 1), DlModuleLibrary::kNotLoaded);
    QCOMPARE(module.PSRegModule(handle, 0xFFFFFFFFu), DlModuleLibrary::kNotLoaded);
    QCOMPARE(module.PSUpChar(handle, 0xFFFFFFFFu, 2, area.data(), &length),
             DlModuleLibrary::kNotLoaded);
    QCOMPARE(module.PSCloseDeviceEx(handle), DlModuleLibrary::kNotLoaded);
    QVERIFY(DlModuleLibrary::kNotLoaded != 0 && DlModuleLibrary::kNotLoaded != 2);
}

void DlModuleLibraryTest::forwardsEveryCallWithItsArguments() {
    DlModuleLibrary module(KESTREL_FAKE_COMPLETE_LIBRARY);
    // The loader opens the same shared object, so this handle sees the same record.
    void* same = dlopen(KESTREL_FAKE_COMPLETE_LIBRARY, RTLD_NOW | RTLD_LOCAL);
    QVERIFY(same != nullptr);
    using LastCallFn = const char* (*)();
    const auto lastCall = reinterpret_cast<LastCallFn>(dlsym(same, "fakeLastCall"));
    QVERIFY(lastCall != nullptr);

    std::int32_t handle = -1;
    std::int32_t unused = 0;
    QCOMPARE(module.PSAutoOpen(&handle, &unused, 0xFFFFFFFFu, 0, 1), 0);
    QVERIFY(module.isLoaded());
    QCOMPARE(lastCall(), "PSAutoOpen(-1,out,ffffffff,0,1)");
    QCOMPARE(handle, 42);

    QCOMPARE(module.PSGetImage(handle, 0xFFFFFFFFu), 2);
    QCOMPARE(lastCall(), "PSGetImage(42,ffffffff)");
    QCOMPARE(module.PSGenChar(handle, 0xFFFFFFFFu, 2), 11);
    QCOMPARE(lastCall(), "PSGenChar(42,ffffffff,2)");
    QCOMPARE(module.PSRegModule(handle, 0xFFFFFFFFu), 12);
    QCOMPARE(lastCall(), "PSRegModule(42,ffffffff)");

    std::array<std::uint8_t, 512> area{};
    std::int32_t length = 0;
    QCOMPARE(module.PSUpChar(handle, 0xFFFFFFFFu, 2, area.data(), &length), 0);
    QCOMPARE(lastCall(), "PSUpChar(42,ffffffff,2)");
    QCOMPARE(length, 512);
    QCOMPARE(area[511], static_cast<std::uint8_t>(511 * 3));

    QCOMPARE(module.PSCloseDeviceEx(handle), 13);
    QCOMPARE(lastCall(), "PSCloseDeviceEx(42)");
    dlclose(same);
}

// Before an open the library is not loaded, so other calls fail even with a good library.
void DlModuleLibraryTest::loadsOnlyAtTheOpen() {
    DlModuleLibrary module(KESTREL_FAKE_COMPLETE_LIBRARY);
    QCOMPARE(module.PSGetImage(42, 0xFFFFFFFFu), DlModuleLibrary::kNotLoaded);
    QVERIFY(!module.isLoaded());
    std::int32_t handle = -1;
    std::int32_t unused = 0;
    QCOMPARE(module.PSAutoOpen(&handle, &unused, 0xFFFFFFFFu, 0, 1), 0);
    QCOMPARE(module.PSGetImage(handle, 0xFFFFFFFFu), 2);
}

QTEST_GUILESS_MAIN(DlModuleLibraryTest)
#include "dl_module_library_test.moc"
