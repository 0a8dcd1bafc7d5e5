// The short columns a record set's open read with the keys (column_cache.h).
#include "db/column_cache.h"

#include <algorithm>
#include <utility>

namespace kestrel {

namespace {

// Folds only A to Z; every other unit, non-ASCII letters included, compares as it is.
char16_t asciiLower(char16_t c) {
    return c >= u'A' && c <= u'Z' ? static_cast<char16_t>(c - u'A' + u'a') : c;
}

// Compares sizes first, then unit by unit without regard to ASCII case: "Name" matches "NAME" but
// not "Name ".
bool sameIdentifier(std::u16string_view a, std::u16string_view b) {
    return a.size() == b.size() &&
           std::equal(a.begin(), a.end(), b.begin(),
                      [](char16_t x, char16_t y) { return asciiLower(x) == asciiLower(y); });
}

// What a value costs to hold: the variant, plus the text or bytes beyond it.
std::size_t heldSize(const FieldValue& value) {
    // Counts capacity rather than length, so spare room in a string counts too; integers and the
    // other alternatives cost the variant alone.
    std::size_t size = sizeof(FieldValue);
    if (const auto* text = std::get_if<std::u16string>(&value))
        size += text->capacity() * sizeof(char16_t);
    else if (const auto* bytes = std::get_if<FieldBytes>(&value))
        size += bytes->capacity();
    return size;
}

} // namespace

void ColumnCache::start(std::vector<std::u16string> columns) {
    // Drops the previous read's keys, values and byte count; each named column then starts kept,
    // with no values.
    clear();
    for (std::u16string& name : columns)
        columns_.push_back({std::move(name), {}});
}

void ColumnCache::clear() {
    keys_ = {};
    columns_ = {};
    heldBytes_ = 0;
    lastPosition_ = 0;
}

bool ColumnCache::takes(std::size_t index, std::size_t storedBytes) {
    // A value of exactly kMaxValueBytes is still taken.
    if (storedBytes <= kMaxValueBytes)
        return true;
    columns_[index].kept = false;
    columns_[index].values = {};
    // With no column kept, nothing is worth holding, so the keys go too and empty() becomes true.
    if (std::none_of(columns_.begin(), columns_.end(), [](const Column& c) { return c.kept; }))
        clear();
    return false;
}

void ColumnCache::addValue(std::size_t index, FieldValue value) {
    // The size is added before the check, so the value that crosses kMaxHeldBytes is never stored;
    // clear() resets the count.
    heldBytes_ += heldSize(value);
    if (heldBytes_ > kMaxHeldBytes) {
        clear();
        return;
    }
    columns_[index].values.push_back(std::move(value));
}

void ColumnCache::finish() {
    for (const Column& column : columns_) {
        // A kept column with more or fewer values than keys would pair values with the wrong rows
        // by position, so everything is dropped.
        if (column.kept && column.values.size() != keys_.size()) {
            clear();
            return;
        }
    }
}

std::size_t ColumnCache::positionOf(std::int64_t key) const {
    // Tries the last hit and the one after it: reading keys 10, 11, 12 in order finds each without
    // a search.
    for (const std::size_t guess : {lastPosition_, lastPosition_ + 1}) {
        if (guess < keys_.size() && keys_[guess] == key) {
            lastPosition_ = guess;
            return guess;
        }
    }
    // The binary search depends on addKey having received the keys in ascending order.
    const auto found = std::lower_bound(keys_.begin(), keys_.end(), key);
    if (found == keys_.end() || *found != key)
        return keys_.size();
    lastPosition_ = static_cast<std::size_t>(found - keys_.begin());
    return lastPosition_;
}

bool ColumnCache::holds(std::int64_t key) const {
    return positionOf(key) < keys_.size();
}

const FieldValue* ColumnCache::find(std::int64_t key, std::u16string_view column) const {
    for (const Column& held : columns_) {
        if (!held.kept || !sameIdentifier(held.name, column))
            continue;
        const std::size_t position = positionOf(key);
        return position < keys_.size() ? &held.values[position] : nullptr;
    }
    return nullptr;
}

} // namespace kestrel
