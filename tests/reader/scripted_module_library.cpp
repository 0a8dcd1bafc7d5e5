#include "scripted_module_library.h"

namespace kestrel::test {

// Contract: true when a call names the handle the open stored and the fixed address.
bool ScriptedModuleLibrary::isModule(std::int32_t handle, std::uint32_t address) const {
    return handle == script_.openHandle && address == kModuleAddress;
}

// Contract: appends the token, marked with "!" when an argument was wrong.
void ScriptedModuleLibrary::record(const QString& token, bool argumentsRight) {
    ++libraryCalls;
    *timeline_ << (argumentsRight ? token : token + "!");
}

// Contract: the first scripted answer, removed, or rest when none is left.
int ScriptedModuleLibrary::next(QList<int>& answers, int rest) {
    return answers.isEmpty() ? rest : answers.takeFirst();
}

// Contract: the handle must be -1 on entry (set just before the call) and the values fixed.
std::int32_t ScriptedModuleLibrary::PSAutoOpen(std::int32_t* deviceHandle,
                                               std::int32_t* unusedOutput, std::uint32_t address,
                                               std::int32_t fourthValue, std::int32_t fifthValue) {
    record("open", deviceHandle != nullptr && *deviceHandle == -1 && unusedOutput != nullptr &&
                       address == kModuleAddress && fourthValue == 0 && fifthValue == 1);
    if (deviceHandle != nullptr && script_.openHandle != -1) {
        *deviceHandle = script_.openHandle;
    }
    return script_.openStatus;
}

// Contract: the next scripted image answer.
std::int32_t ScriptedModuleLibrary::PSGetImage(std::int32_t handle, std::uint32_t address) {
    record("get", isModule(handle, address));
    return next(script_.images, script_.imageRest);
}

// Contract: the token names the buffer, so a test sees which capture asked.
std::int32_t ScriptedModuleLibrary::PSGenChar(std::int32_t handle, std::uint32_t address,
                                              std::int32_t bufferId) {
    record("gen" + QString::number(bufferId), isModule(handle, address));
    return next(script_.features, script_.featureRest);
}

// Contract: the scripted merge status.
std::int32_t ScriptedModuleLibrary::PSRegModule(std::int32_t handle, std::uint32_t address) {
    record("reg", isModule(handle, address));
    return script_.mergeStatus;
}

// Contract: on success fills all 512 bytes and reports the length; on failure writes nothing.
std::int32_t ScriptedModuleLibrary::PSUpChar(std::int32_t handle, std::uint32_t address,
                                             std::int32_t bufferId, std::uint8_t* area,
                                             std::int32_t* length) {
    record("up", isModule(handle, address) && bufferId == kSecondBuffer && area != nullptr &&
                     length != nullptr);
    if (script_.uploadStatus == 0 && area != nullptr && length != nullptr) {
        for (int i = 0; i < kTemplateSize; ++i) {
            area[i] = templateByte(i);
        }
        *length = kReportedLength;
    }
    return script_.uploadStatus;
}

// Contract: records the close; a wrong handle is marked.
std::int32_t ScriptedModuleLibrary::PSCloseDeviceEx(std::int32_t handle) {
    record("close", handle == script_.openHandle);
    return 0;
}

} // namespace kestrel::test
