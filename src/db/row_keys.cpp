#include "db/row_keys.h"

#include <cassert>
#include <utility>

namespace kestrel {

void RowKeys::reset(std::vector<std::int64_t> keys) {
    keys_ = std::move(keys);
    deleted_.assign(keys_.size(), false);
    live_ = size();
    position_ = 0;
}

// The invariants every operation keeps: one deleted mark per key, live_ counts the keys not
// marked, the position lies from -1 (before the first) to size() (past the last).
void RowKeys::checkInvariants() const {
    assert(deleted_.size() == keys_.size());
    assert(live_ >= 0 && live_ <= size());
    assert(position_ >= -1 && position_ <= size());
}

std::optional<std::int64_t> RowKeys::currentKey() const {
    checkInvariants();
    if (position_ < 0 || position_ >= size() || deleted_[static_cast<size_t>(position_)])
        return std::nullopt;
    return keys_[static_cast<size_t>(position_)];
}

bool RowKeys::first() {
    for (std::int64_t i = 0; i < size(); ++i) {
        if (!deleted_[static_cast<size_t>(i)]) {
            position_ = i;
            return true;
        }
    }
    return false;
}

// Steps one position at a time, counting only rows not deleted, and stops at either end, so
// a huge n costs no more than the set's size; without deleted rows it jumps.
bool RowKeys::move(std::int64_t n) {
    const bool onRow = position_ >= 0 && position_ < size();
    if ((n >= 0 && position_ >= size()) || (n <= 0 && position_ < 0) || (n == 0 && !onRow))
        return false;
    if (live_ == size()) {
        // Nothing deleted: every position counts, so the move is one jump.
        const std::int64_t at = position_ + n;
        position_ = at < 0 ? -1 : (at >= size() ? size() : at);
        checkInvariants();
        return true;
    }
    const std::int64_t step = n > 0 ? 1 : -1;
    std::int64_t remaining = n > 0 ? n : -n;
    std::int64_t at = position_;
    while (remaining > 0) {
        at += step;
        if (at < 0 || at >= size())
            break;
        if (!deleted_[static_cast<size_t>(at)])
            --remaining;
    }
    position_ = at < 0 ? -1 : (at >= size() ? size() : at);
    checkInvariants();
    return true;
}

void RowKeys::append(std::int64_t key) {
    const bool atEnd = position_ >= size();
    keys_.push_back(key);
    deleted_.push_back(false);
    ++live_;
    if (atEnd)
        position_ = size();
}

bool RowKeys::deleteCurrent() {
    if (!currentKey())
        return false;
    deleted_[static_cast<size_t>(position_)] = true;
    --live_;
    checkInvariants();
    return true;
}

void RowKeys::restore(std::int64_t position) {
    if (position < 0 || position >= size() || !deleted_[static_cast<size_t>(position)])
        return;
    deleted_[static_cast<size_t>(position)] = false;
    ++live_;
    checkInvariants();
}

} // namespace kestrel
