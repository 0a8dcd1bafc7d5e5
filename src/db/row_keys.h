#pragma once
// The key list of a dynaset: the rowids read at open in order, which of them were deleted
// through the set, and the position. Moves count only rows not deleted through the set.
#include <cstdint>
#include <optional>
#include <vector>

namespace kestrel {

class RowKeys {
  public:
    // Takes keys (in rowid order) and stands on the first one (on the end when empty).
    void reset(std::vector<std::int64_t> keys);
    void clear() { reset({}); }

    bool hasRows() const { return live_ > 0; }
    // The rows not deleted through the set (or found gone by a move).
    std::int64_t liveCount() const { return live_; }
    // No rows, or before the first row.
    bool isBOF() const { return live_ == 0 || position_ < 0; }
    // No rows, or past the last row.
    bool isEOF() const { return live_ == 0 || position_ >= size(); }
    // The key of the current row; nullopt when there is none (before the first row, past the
    // last, or the row at the position was deleted through this set).
    std::optional<std::int64_t> currentKey() const;

    // Stands on the first row not deleted; false (position unchanged) when there is none.
    bool first();
    // Moves over n rows not deleted (backwards when n < 0); past the last row the position is
    // the end, before the first it is the start, and there is no current row. false (position
    // unchanged) when the move cannot start: forward (or 0) from the end, backward (or 0)
    // from the start.
    bool move(std::int64_t n);
    // Appends a key at the end; the current position stays (the end stays the end).
    void append(std::int64_t key);
    // Marks the current row deleted; it stays the position until the next move. false when
    // there is no current row.
    bool deleteCurrent();
    // The position of the current row (meaningful while currentKey() has a value).
    std::int64_t position() const { return position_; }
    // Takes back the deleted mark of the row at position (a delete that did not last).
    void restore(std::int64_t position);

  private:
    std::int64_t size() const { return static_cast<std::int64_t>(keys_.size()); }

    void checkInvariants() const;

    std::vector<std::int64_t> keys_;
    std::vector<bool> deleted_;
    std::int64_t live_ = 0;
    std::int64_t position_ = 0; // -1: before the first row; size(): past the last row
};

} // namespace kestrel
