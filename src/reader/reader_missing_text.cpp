// The no-reader box text, built from the reasons the storage bus could not ask its candidates.
#include "reader/reader_missing_text.h"

#include <algorithm>
#include <utility>

namespace kestrel {

namespace {

// Contract: the right a refusal says the user lacks; empty for a refusal that is not about
// permission (busy, gone, write-protected, ...), which the text does not mention.
std::u16string_view missingRight(RefusalReason reason) {
    switch (reason) {
    case RefusalReason::NoReadWriteAccess:
        return u"没有读写权限";
    case RefusalReason::NoCommandAccess:
        return u"没有发送SCSI命令的权限";
    default:
        return {};
    }
}

// Contract: each ASCII byte as its own code unit, any other byte as U+FFFD.
std::u16string widen(const std::string& node) {
    std::u16string wide;
    wide.reserve(node.size());
    for (const char c : node) {
        const auto byte = static_cast<unsigned char>(c);
        wide += byte < 0x80 ? static_cast<char16_t>(byte) : u'\uFFFD';
    }
    return wide;
}

} // namespace

// Contract: see the header.
std::u16string readerMissingText(const std::vector<DeviceRefusal>& refusals) {
    // Each right with its nodes, in the order the rights first appear.
    std::vector<std::pair<std::u16string_view, std::vector<std::string>>> entries;
    for (const DeviceRefusal& refusal : refusals) {
        const std::u16string_view right = missingRight(refusal.reason);
        if (right.empty()) {
            continue;
        }
        auto entry = std::find_if(entries.begin(), entries.end(),
                                  [right](const auto& known) { return known.first == right; });
        if (entry == entries.end()) {
            entry = entries.insert(entries.end(), {right, {}});
        }
        if (std::find(entry->second.begin(), entry->second.end(), refusal.node) ==
            entry->second.end()) {
            entry->second.push_back(refusal.node);
        }
    }

    std::u16string text(kReaderMissingLine);
    for (std::size_t i = 0; i < entries.size(); ++i) {
        text += i == 0 ? u'\n' : u'；';
        const auto& [right, nodes] = entries[i];
        for (std::size_t n = 0; n < nodes.size(); ++n) {
            if (n > 0) {
                text += u'、';
            }
            text += widen(nodes[n]);
        }
        text += u'：';
        text += right;
    }
    return text;
}

} // namespace kestrel
