// The ODBC engine's bookkeeping by bookmark (KeysetRows) against a cursor kept in memory, where
// a test can do what no real driver here shows: bookmarks of the Access driver's length in an
// order of its own, a driver that lands on another row than the one asked for, a row changed
// or deleted underneath between the set's read and its change.
#include "db/database_error.h"
#include "odbc/bookmark_cursor.h"
#include "odbc/keyset_rows.h"
#include "store_test_helpers.h"

#include <doctest/doctest.h>

#include <algorithm>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace kestrel {
namespace {

using kestrel_test::raisedCode;

struct FakeRow {
    Bookmark bookmark;
    std::vector<std::u16string> values;
    bool gone = false;
};

class FakeCursor final : public BookmarkCursor {
  public:
    std::vector<FakeRow> rows;
    // Where a fetch of a bookmark lands instead (a driver that lost its place).
    std::map<Bookmark, Bookmark> landsOn;
    int nextBookmark = 0x10;

    const std::vector<std::u16string>& columns() const override { return columns_; }
    std::vector<Bookmark> bookmarks() override {
        std::vector<Bookmark> all;
        for (const FakeRow& row : rows)
            all.push_back(row.bookmark);
        return all;
    }
    bool exists(const Bookmark& bookmark, bool) override { return find(bookmark) != nullptr; }
    std::optional<FieldValue> value(const Bookmark& bookmark, std::size_t column, bool) override {
        const FakeRow* row = find(bookmark);
        if (row == nullptr)
            return std::nullopt;
        return FieldValue{row->values[column]};
    }
    void release() override {}
    bool standOn(const Bookmark& bookmark) override {
        const auto redirected = landsOn.find(bookmark);
        positioned_ = find(redirected != landsOn.end() ? redirected->second : bookmark);
        return positioned_ != nullptr;
    }
    Bookmark positionedBookmark() override { return positioned_->bookmark; }
    std::optional<FieldValue> positionedValue(std::size_t column) override {
        return FieldValue{positioned_->values[column]};
    }
    void deletePositioned() override { positioned_->gone = true; }
    void updatePositioned(const ColumnValues& values) override {
        for (const auto& [name, text] : values)
            positioned_->values[index(name)] = text;
    }
    Bookmark add(const ColumnValues& values) override {
        FakeRow row{{0, 0, 0, static_cast<std::uint8_t>(nextBookmark++)}, {u"", u""}};
        for (const auto& [name, text] : values)
            row.values[index(name)] = text;
        rows.push_back(row);
        return row.bookmark;
    }

    FakeRow& row(std::size_t i) { return rows[i]; }

  private:
    FakeRow* find(const Bookmark& bookmark) {
        for (FakeRow& row : rows) {
            if (row.bookmark == bookmark && !row.gone)
                return &row;
        }
        return nullptr;
    }
    std::size_t index(const std::u16string& name) const {
        return static_cast<std::size_t>(std::find(columns_.begin(), columns_.end(), name) -
                                        columns_.begin());
    }

    std::vector<std::u16string> columns_{u"用户名", u"指纹信息"};
    FakeRow* positioned_ = nullptr;
};

// Three rows whose 4-byte bookmarks are not in ascending order, as a driver may hand them out.
struct Fixture {
    FakeCursor* cursor = nullptr;
    bool reading = false;
    std::unique_ptr<KeysetRows> rows;

    Fixture() {
        auto fake = std::make_unique<FakeCursor>();
        fake->rows = {{{0, 0, 0, 7}, {u"甲", u"t1"}},
                      {{0, 0, 0, 3}, {u"乙", u"t2"}},
                      {{0, 0, 1, 0}, {u"丙", u"t3"}}};
        cursor = fake.get();
        rows = std::make_unique<KeysetRows>(std::move(fake), reading);
        REQUIRE(rows->keys() == std::vector<std::int64_t>{0, 1, 2});
    }
    std::u16string name(std::int64_t key) {
        return std::get<std::u16string>(*rows->read(key, u"用户名"));
    }
};

TEST_CASE("keys stand for the bookmarks in the driver's order; reads go by bookmark") {
    Fixture f;
    CHECK(f.name(0) == u"甲");
    CHECK(f.name(2) == u"丙");
    CHECK(f.name(1) == u"乙");
    f.cursor->row(1).gone = true;
    CHECK_FALSE(f.rows->exists(1));
    CHECK_FALSE(f.rows->read(1, u"用户名").has_value());
    CHECK(raisedCode([&] { f.rows->requireColumn(u"没有"); }) != 0);
}

TEST_CASE("a positioned change is made only on the row the set means") {
    struct Case {
        const char* what;
        bool readFirst; // the set reads the name before the change
        int underneath; // 0 nothing, 1 the name changed, 2 the template changed,
                        // 3 the driver lands on the next row, 4 the row deleted
        int deleteCode; // what Delete raises (0: nothing)
        bool deleted;   // the row is gone from the file afterwards
        int updateCode; // what Update raises
        bool updated;   // the row holds the new name afterwards
    };
    const Case cases[] = {
        {"nothing changed", true, 0, 0, true, 0, true},
        {"the name the set read changed", true, 1, kRowChanged, false, kRowChanged, false},
        {"a column the set never read changed", true, 2, 0, true, 0, true},
        {"the driver lands on another row", true, 3, kRowChanged, false, kRowChanged, false},
        {"the driver lands on another row, nothing read", false, 3, kRowChanged, false, kRowChanged,
         false},
        {"the row was deleted underneath", true, 4, 0, true, kRowDeleted, false},
    };
    for (const Case& c : cases) {
        for (const bool remove : {true, false}) {
            CAPTURE(c.what);
            CAPTURE(remove);
            Fixture f;
            if (c.readFirst)
                (void)f.name(0);
            FakeRow& first = f.cursor->row(0);
            if (c.underneath == 1)
                first.values[0] = u"甲'";
            if (c.underneath == 2)
                first.values[1] = u"t1'";
            if (c.underneath == 3)
                f.cursor->landsOn[first.bookmark] = f.cursor->row(1).bookmark;
            if (c.underneath == 4)
                first.gone = true;
            const std::vector<std::u16string> before = f.cursor->row(1).values;
            if (remove) {
                CHECK(raisedCode([&] { f.rows->remove(0); }) == c.deleteCode);
                CHECK(first.gone == c.deleted);
            } else {
                CHECK(raisedCode([&] { f.rows->update(0, {{u"用户名", u"新"}}); }) == c.updateCode);
                CHECK((first.values[0] == u"新") == c.updated);
            }
            // The row the driver may have landed on is never touched.
            CHECK_FALSE(f.cursor->row(1).gone);
            CHECK(f.cursor->row(1).values == before);
        }
    }
}

TEST_CASE("what the set wrote counts as read: its own update does not block its delete") {
    Fixture f;
    (void)f.name(2);
    f.rows->update(2, {{u"用户名", u"丁"}});
    CHECK(f.cursor->row(2).values[0] == u"丁");
    CHECK(raisedCode([&] { f.rows->remove(2); }) == 0);
    CHECK(f.cursor->row(2).gone);
}

TEST_CASE("an added row takes the bookmark the cursor hands back, after every key") {
    Fixture f;
    const std::int64_t key = f.rows->insert({{u"用户名", u"戊"}, {u"指纹信息", u"t5"}});
    CHECK(key == 3);
    CHECK(f.name(key) == u"戊");
    CHECK(f.cursor->rows.back().bookmark == Bookmark{0, 0, 0, 0x10});
    CHECK(raisedCode([&] { (void)f.rows->insert({{u"没有", u"x"}}); }) != 0);
    CHECK(f.cursor->rows.size() == 4); // a column the table lacks adds nothing
}

} // namespace
} // namespace kestrel
