#pragma once
// A module library for enrolment tests that answers from a script and writes each call into a
// timeline as a short token; a call with wrong arguments gets a "!" so the comparison fails.
#include "reader/module_library.h"
#include <QList>
#include <QMetaType>
#include <QStringList>

namespace kestrel::test {

struct ModuleScript {
    std::int32_t openStatus = 0;
    std::int32_t openHandle = 7; // stored by the open unless -1, also when the open fails
    QList<int> images{};         // answers of PSGetImage in order, then imageRest for ever
    int imageRest = 2;
    QList<int> features{}; // answers of PSGenChar in order, then featureRest for ever
    int featureRest = 0;
    std::int32_t mergeStatus = 0;
    std::int32_t uploadStatus = 0;
};

class ScriptedModuleLibrary : public ModuleLibrary {
  public:
    // Byte i of the template a successful upload writes.
    static std::uint8_t templateByte(int i) { return static_cast<std::uint8_t>(0xA0 ^ i); }
    static constexpr std::int32_t kReportedLength = 512;

    ScriptedModuleLibrary(ModuleScript script, QStringList* timeline)
        : script_(std::move(script)), timeline_(timeline) {}

    std::int32_t PSAutoOpen(std::int32_t* deviceHandle, std::int32_t* unusedOutput,
                            std::uint32_t address, std::int32_t fourthValue,
                            std::int32_t fifthValue) override;
    std::int32_t PSGetImage(std::int32_t handle, std::uint32_t address) override;
    std::int32_t PSGenChar(std::int32_t handle, std::uint32_t address,
                           std::int32_t bufferId) override;
    std::int32_t PSRegModule(std::int32_t handle, std::uint32_t address) override;
    std::int32_t PSUpChar(std::int32_t handle, std::uint32_t address, std::int32_t bufferId,
                          std::uint8_t* area, std::int32_t* length) override;
    std::int32_t PSCloseDeviceEx(std::int32_t handle) override;

    int libraryCalls = 0;

  private:
    bool isModule(std::int32_t handle, std::uint32_t address) const;
    void record(const QString& token, bool argumentsRight);
    static int next(QList<int>& answers, int rest);

    ModuleScript script_;
    QStringList* timeline_;
};

} // namespace kestrel::test

Q_DECLARE_METATYPE(kestrel::test::ModuleScript)
