// Parses the simulated reader's script: one directive a line, each checked and applied in turn.
#include "sim/sim_script.h"

#include <charconv>
#include <functional>
#include <map>
#include <optional>
#include <vector>

namespace kestrel {

namespace {

using Words = std::vector<std::string_view>;

// Contract: the line without its comment, split at blanks and tabs.
Words splitLine(std::string_view line) {
    line = line.substr(0, line.find('#'));
    Words words;
    std::size_t at = 0;
    while (at < line.size()) {
        const std::size_t start = line.find_first_not_of(" \t\r", at);
        if (start == std::string_view::npos) {
            break;
        }
        const std::size_t end = line.find_first_of(" \t\r", start);
        words.push_back(line.substr(start, end - start));
        at = end == std::string_view::npos ? line.size() : end;
    }
    return words;
}

// Contract: the whole word as a number in [low, high] of the given base, else nothing.
std::optional<std::int64_t> parseNumber(std::string_view word, std::int64_t low, std::int64_t high,
                                        int base = 10) {
    std::int64_t value = 0;
    const auto [end, error] = std::from_chars(word.data(), word.data() + word.size(), value, base);
    if (error != std::errc() || end != word.data() + word.size() || value < low || value > high) {
        return std::nullopt;
    }
    return value;
}

// A directive's handler: fills the script from the words after the keyword, or returns the
// problem.
using Handler = std::function<std::optional<std::string>(const Words&, SimScript&)>;

// Contract: "'word' rest", the form of every problem with one word. Appended piece by piece:
// GCC 12 at -O3 reports a false -Wrestrict on "literal" + std::string.
std::string aboutWord(std::string_view word, std::string_view rest) {
    std::string text;
    text.reserve(word.size() + rest.size() + 3);
    text += '\'';
    text += word;
    text += "' ";
    text += rest;
    return text;
}

// Contract: one 32-bit status into target.
std::optional<std::string> setStatus(const Words& args, std::int32_t& target) {
    if (args.size() != 1) {
        return "expects one status";
    }
    const auto value = parseNumber(args[0], INT32_MIN, INT32_MAX);
    if (!value) {
        return aboutWord(args[0], "is not a 32-bit status");
    }
    target = static_cast<std::int32_t>(*value);
    return std::nullopt;
}

// Contract: a count of polls, or "never" for kNever.
std::optional<std::string> setPolls(const Words& args, int& target) {
    if (args.size() != 1) {
        return "expects a count or 'never'";
    }
    if (args[0] == "never") {
        target = SimScript::kNever;
        return std::nullopt;
    }
    const auto value = parseNumber(args[0], 0, 1000000);
    if (!value) {
        return aboutWord(args[0], "is not a count or 'never'");
    }
    target = static_cast<int>(*value);
    return std::nullopt;
}

// Contract: 'present' or 'absent'.
std::optional<std::string> setReader(const Words& args, SimScript& script) {
    if (args.size() != 1 || (args[0] != "present" && args[0] != "absent")) {
        return "expects 'present' or 'absent'";
    }
    script.readerPresent = args[0] == "present";
    return std::nullopt;
}

// Contract: two bytes in hexadecimal, with or without 0x.
std::optional<std::string> setProbeReply(const Words& args, SimScript& script) {
    if (args.size() != 2) {
        return "expects two bytes in hexadecimal";
    }
    for (std::size_t i = 0; i < 2; ++i) {
        std::string_view word = args[i];
        if (word.starts_with("0x") || word.starts_with("0X")) {
            word.remove_prefix(2);
        }
        const auto value = parseNumber(word, 0, 255, 16);
        if (!value) {
            return aboutWord(args[i], "is not a byte in hexadecimal");
        }
        script.probeReply[i] = static_cast<std::uint8_t>(*value);
    }
    return std::nullopt;
}

// Contract: a count and an optional capture number, 1 when left out.
std::optional<std::string> setPoorImages(const Words& args, SimScript& script) {
    if (args.empty() || args.size() > 2) {
        return "expects a count and optionally the capture, 1 or 2";
    }
    const auto count = parseNumber(args[0], 0, 1000000);
    if (!count) {
        return aboutWord(args[0], "is not a count");
    }
    const auto capture = args.size() == 2 ? parseNumber(args[1], 1, 2) : 1;
    if (!capture) {
        return "the capture must be 1 or 2";
    }
    script.poorImages[static_cast<std::size_t>(*capture - 1)] = static_cast<int>(*count);
    return std::nullopt;
}

// Contract: a count of calls and an optional status other than 0, 1 when left out.
std::optional<std::string> setStopAfter(const Words& args, SimScript& script) {
    if (args.empty() || args.size() > 2) {
        return "expects a count of calls and optionally a status";
    }
    const auto calls = parseNumber(args[0], 0, 1000000);
    if (!calls) {
        return aboutWord(args[0], "is not a count");
    }
    std::int32_t status = 1;
    if (args.size() == 2) {
        if (auto problem = setStatus({args[1]}, status)) {
            return problem;
        }
        if (status == 0) {
            return "a module that stopped answering cannot answer 0";
        }
    }
    script.stopAfter = static_cast<int>(*calls);
    script.stopStatus = status;
    return std::nullopt;
}

// Contract: one seed from 0 to INT32_MAX, so seeds of later uploads stay positive.
std::optional<std::string> setSeed(const Words& args, SimScript& script) {
    if (args.size() != 1) {
        return "expects one number";
    }
    const auto value = parseNumber(args[0], 0, INT32_MAX);
    if (!value) {
        return aboutWord(args[0], "is not a seed from 0 to 2147483647");
    }
    script.seed = static_cast<std::int32_t>(*value);
    return std::nullopt;
}

const std::map<std::string_view, Handler>& directives() {
    static const std::map<std::string_view, Handler> table = {
        {"reader", setReader},
        {"probe-reply", setProbeReply},
        {"open-status", [](const Words& a, SimScript& s) { return setStatus(a, s.openStatus); }},
        {"arrive-after", [](const Words& a, SimScript& s) { return setPolls(a, s.arriveAfter); }},
        {"lift-after", [](const Words& a, SimScript& s) { return setPolls(a, s.liftAfter); }},
        {"return-after", [](const Words& a, SimScript& s) { return setPolls(a, s.returnAfter); }},
        {"poor-images", setPoorImages},
        {"stop-after", setStopAfter},
        {"merge-status", [](const Words& a, SimScript& s) { return setStatus(a, s.mergeStatus); }},
        {"upload-status",
         [](const Words& a, SimScript& s) { return setStatus(a, s.uploadStatus); }},
        {"seed", setSeed},
    };
    return table;
}

} // namespace

// Contract: "line N: message".
std::string SimScriptError::text() const {
    return "line " + std::to_string(line) + ": " + message;
}

// Contract: directives apply in order, a later one overriding an earlier; the first bad line
// ends the parse with its number.
SimScriptResult parseSimScript(std::string_view text) {
    SimScript script;
    int lineNumber = 0;
    while (!text.empty() || lineNumber == 0) {
        ++lineNumber;
        const std::size_t end = text.find('\n');
        const std::string_view line = text.substr(0, end);
        text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
        const Words words = splitLine(line);
        if (words.empty()) {
            continue;
        }
        const auto directive = directives().find(words[0]);
        if (directive == directives().end()) {
            return SimScriptError{lineNumber, "unknown directive '" + std::string(words[0]) + "'"};
        }
        if (auto problem = directive->second(Words(words.begin() + 1, words.end()), script)) {
            return SimScriptError{lineNumber, std::string(words[0]) + ": " + *problem};
        }
    }
    return script;
}

} // namespace kestrel
