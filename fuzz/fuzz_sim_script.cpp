// The simulator's script parser on arbitrary text: it never crashes; a script it accepts
// holds only values the format allows and reads back the same from its own text form; a
// script it refuses names a line that exists, every line before it is a script of its own,
// and that line alone is refused as line 1.
#include "fuzz_check.h"
#include "sim/sim_script.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>
#include <variant>

using kestrel::SimScript;
using kestrel::SimScriptError;

namespace {

std::string polls(int count) {
    return count == SimScript::kNever ? std::string("never") : std::to_string(count);
}

// The script's text form, one directive per setting.
std::string textOf(const SimScript& script) {
    char reply[32];
    std::snprintf(reply, sizeof reply, "probe-reply %02x 0x%02X\n", script.probeReply[0],
                  script.probeReply[1]);
    std::string text = script.readerPresent ? "reader present\n" : "reader absent # gone\n";
    text += reply;
    text += "open-status " + std::to_string(script.openStatus) + "\r\n";
    text += "arrive-after\t" + polls(script.arriveAfter) + "\n";
    text += "  lift-after " + polls(script.liftAfter) + "\n\n";
    text += "return-after " + polls(script.returnAfter) + "\n";
    text += "poor-images " + std::to_string(script.poorImages[0]) + "\n";
    text += "poor-images " + std::to_string(script.poorImages[1]) + " 2\n";
    if (script.stopAfter != SimScript::kNever)
        text += "stop-after " + std::to_string(script.stopAfter) + " " +
                std::to_string(script.stopStatus) + "\n";
    text += "merge-status " + std::to_string(script.mergeStatus) + "\n";
    text += "upload-status " + std::to_string(script.uploadStatus) + "\n";
    text += "seed " + std::to_string(script.seed);
    return text;
}

bool pollsAllowed(int count) {
    return count == SimScript::kNever || count >= 0;
}

int lineCount(std::string_view text) {
    int lines = 1;
    for (const char c : text)
        lines += c == '\n';
    return lines;
}

// The text from the start of line number (1-based) to its end, and everything before it.
std::string_view lineAt(std::string_view text, int number, std::string_view* before) {
    std::size_t start = 0;
    for (int i = 1; i < number; ++i)
        start = text.find('\n', start) + 1;
    *before = text.substr(0, start);
    const std::size_t end = text.find('\n', start);
    return text.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const kestrel::SimScriptResult result = kestrel::parseSimScript(text);

    if (const auto* script = std::get_if<SimScript>(&result)) {
        FUZZ_CHECK(pollsAllowed(script->arriveAfter));
        FUZZ_CHECK(pollsAllowed(script->liftAfter));
        FUZZ_CHECK(pollsAllowed(script->returnAfter));
        FUZZ_CHECK(script->poorImages[0] >= 0 && script->poorImages[1] >= 0);
        FUZZ_CHECK(script->stopAfter == SimScript::kNever || script->stopAfter >= 0);
        FUZZ_CHECK(script->stopStatus != 0);
        FUZZ_CHECK(script->stopAfter != SimScript::kNever || script->stopStatus == 1);
        FUZZ_CHECK(script->seed >= 0);
        const std::string again = textOf(*script);
        const kestrel::SimScriptResult reread = kestrel::parseSimScript(again);
        FUZZ_CHECK(std::holds_alternative<SimScript>(reread));
        FUZZ_CHECK(std::get<SimScript>(reread) == *script);
        return 0;
    }

    const SimScriptError& error = std::get<SimScriptError>(result);
    FUZZ_CHECK(error.line >= 1 && error.line <= lineCount(text));
    FUZZ_CHECK(!error.message.empty());
    FUZZ_CHECK(error.text() == "line " + std::to_string(error.line) + ": " + error.message);
    std::string_view before;
    const std::string_view bad = lineAt(text, error.line, &before);
    FUZZ_CHECK(std::holds_alternative<SimScript>(kestrel::parseSimScript(before)));
    const kestrel::SimScriptResult alone = kestrel::parseSimScript(bad);
    FUZZ_CHECK(std::holds_alternative<SimScriptError>(alone));
    FUZZ_CHECK(std::get<SimScriptError>(alone).line == 1);
    FUZZ_CHECK(std::get<SimScriptError>(alone).message == error.message);
    return 0;
}
