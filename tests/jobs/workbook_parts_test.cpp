// The pieces around a run's workbook: the result's spool, its temporary files' life and the names
// it goes by.
#include <mysql.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "connectors/field_value.h"
#include "jobs/xlsx/result_spool.h"
#include "jobs/xlsx/run_attachment.h"
#include "jobs/xlsx/workbook_file.h"
#include "jobs/xlsx/workbook_names.h"
#include "tests/jobs/killed_holder.h"
#include "tests/support/test_env.h"

namespace varnock::jobs {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono;
using namespace std::string_literals;

class WorkbookFileTest : public ::testing::Test {
 protected:
  void SetUp() override { folder = test::make_temp_dir("varnock-workbook-file"); }
  void TearDown() override {
    // The overload with an error code does not throw, so a folder that cannot be removed does not
    // fail the test.
    std::error_code ignored;
    fs::remove_all(folder, ignored);
  }
  fs::path folder;
};

// The file lives exactly as long as its WorkbookFile: the clean-up that runs at a start must leave
// it while the object exists, and the end of the block must remove it.
TEST_F(WorkbookFileTest, TheFileGoesWithItsOwnerAndStaysWhileHeld) {
  fs::path path;
  {
    WorkbookFile file(folder);
    path = file.path();
    EXPECT_EQ(path.parent_path(), folder);
    EXPECT_TRUE(path.filename().string().starts_with("xlsx_"));
    std::ofstream(path, std::ios::binary | std::ios::trunc) << "workbook bytes";
    // Returns the size: "workbook bytes" is 14 bytes long.
    EXPECT_EQ(file.open_for_reading(), 14u);
    char buffer[8] = {};
    // Eight bytes are asked for at offset 9 but only five remain, so the count returned is the
    // part of the buffer that is valid. A read at the very end gives 0.
    EXPECT_EQ(file.read_at(9, buffer, sizeof buffer), 5u);
    EXPECT_EQ(std::string(buffer, 5), "bytes");
    EXPECT_EQ(file.read_at(14, buffer, sizeof buffer), 0u);

    // A start-up meanwhile (another instance) leaves a file a live run holds.
    remove_stale_workbook_files(folder);
    EXPECT_TRUE(fs::exists(path));
  }
  EXPECT_FALSE(fs::exists(path));
  // Checks the whole folder, so nothing else made for the file may stay behind either.
  EXPECT_TRUE(fs::is_empty(folder));
}

TEST_F(WorkbookFileTest, TheNextStartRemovesWhatAKilledProgramLeftAndNothingElse) {
  const fs::path left = testing::leave_file_of_killed_process(folder);
  ASSERT_TRUE(fs::exists(left));
  std::ofstream(folder / "config.json") << "{}";
  // Has the same prefix as a real workbook file, so the prefix alone must not be enough for
  // removal.
  std::ofstream(folder / "xlsx_notes.txt") << "not ours";

  remove_stale_workbook_files(folder);
  EXPECT_FALSE(fs::exists(left));
  EXPECT_TRUE(fs::exists(folder / "config.json"));
  EXPECT_TRUE(fs::exists(folder / "xlsx_notes.txt"));
  remove_stale_workbook_files(folder / "no-such-folder");  // nothing to do, no failure
}

// Feeds rows to a spool as the query runner does, from the server's text of each field.
struct RawRow {
  // An empty optional stands for NULL, which is not the same as an empty string.
  std::vector<std::optional<std::string>> fields;

  // Passes a pointer and a length for each field, with a null pointer for NULL. Lengths are needed
  // because a text may hold zero bytes. Both arrays are locals, so the spool can use them only
  // during the call.
  void feed(ResultSpool& spool) const {
    std::vector<const char*> pointers;
    std::vector<unsigned long> lengths;
    for (const auto& field : fields) {
      pointers.push_back(field ? field->data() : nullptr);
      lengths.push_back(field ? static_cast<unsigned long>(field->size()) : 0);
    }
    spool.row(pointers.data(), lengths.data());
  }
};

class CollectedRows final : public RowSink {
 public:
  void begin(const std::vector<std::string>& column_names) override { names = column_names; }
  bool row(const std::vector<Value>& values) override {
    rows.push_back(values);
    // False tells the spool to stop. The size is at least 1 here, so the default stop_after of 0
    // never matches and all rows are taken.
    return rows.size() != stop_after;
  }
  std::vector<std::string> names;
  std::vector<std::vector<Value>> rows;
  std::size_t stop_after = 0;
};

// Reports 2^40 bytes free for any folder, so the disk check never gets in the way of the test.
std::optional<std::uint64_t> plenty_of_room(const fs::path&) {
  return 1ull << 40;
}

// Sends the server's text through the converters and the spool's file, and expects equal typed
// values back. Type alone does not decide the value: a BLOB column comes back as text or as Bytes
// depending on its flags and charset, and UNSIGNED_FLAG makes the integer unsigned.
TEST_F(WorkbookFileTest, TheSpoolGivesBackEveryValueAsTheServerSentIt) {
  struct Column {
    const char* name;
    int type;
    unsigned flags;
    unsigned charset;
    std::optional<std::string> text;
    Value value;
  };
  // The explicit length keeps the zero byte, at which a plain C string would end.
  const std::string nul_text("สม\0ชาย", 13);
  const std::string long_text(3 << 20, 'x');  // longer than the spool's memory buffer
  const Column columns[] = {
      {"nothing", MYSQL_TYPE_VAR_STRING, 0, 45, std::nullopt, Null{}},
      {"name", MYSQL_TYPE_VAR_STRING, 0, 45, nul_text, nul_text},
      {"empty", MYSQL_TYPE_VAR_STRING, 0, 45, "", std::string()},
      {"low", MYSQL_TYPE_LONGLONG, 0, 63, "-9223372036854775808", INT64_MIN},
      {"high", MYSQL_TYPE_LONGLONG, UNSIGNED_FLAG, 63, "18446744073709551615", UINT64_MAX},
      {"amount", MYSQL_TYPE_NEWDECIMAL, 0, 63, "-12345678901234567890.123456789",
       Decimal{"-12345678901234567890.123456789"}},
      {"ratio", MYSQL_TYPE_DOUBLE, 0, 63, "1.5e-300", 1.5e-300},
      {"visit", MYSQL_TYPE_DATE, 0, 63, "2026-12-15", Date{2026, 12, 15}},
      {"arrived", MYSQL_TYPE_DATETIME, 0, 63, "2026-12-15 08:30:05.000001",
       DateTime{{2026, 12, 15}, 8, 30, 5, 1}},
      {"span", MYSQL_TYPE_TIME, 0, 63, "-838:59:59.999999", Time{true, 838, 59, 59, 999999}},
      {"raw", MYSQL_TYPE_BLOB, BINARY_FLAG, 63, std::string("\0\xff", 2),
       Bytes{std::string("\0\xff", 2)}},
      {"note", MYSQL_TYPE_BLOB, 0, 45, long_text, long_text},
  };
  std::vector<connectors::ResultColumn> result;
  RawRow raw;
  std::vector<Value> expected;
  for (const Column& c : columns) {
    result.push_back({c.name, connectors::converter_for(c.type, c.flags, c.charset)});
    raw.fields.push_back(c.text);
    expected.push_back(c.value);
  }

  constexpr std::size_t ROWS = 5;  // the long text puts rows across the reader's windows
  {
    ResultSpool spool(folder, 50 << 20, plenty_of_room);
    spool.begin(result);
    for (std::size_t i = 0; i < ROWS; ++i) raw.feed(spool);
    EXPECT_TRUE(spool.failure().empty()) << spool.failure();
    EXPECT_EQ(spool.rows(), ROWS);
    EXPECT_GT(spool.bytes(), ROWS * long_text.size());

    CollectedRows back;
    spool.replay(back);
    // Asserted before names and rows are indexed, since a short list would be read past its end.
    ASSERT_EQ(back.names.size(), std::size(columns));
    EXPECT_EQ(back.names[1], "name");
    ASSERT_EQ(back.rows.size(), ROWS);
    for (const auto& row : back.rows) {
      for (std::size_t i = 0; i < std::size(columns); ++i) {
        EXPECT_EQ(row[i], expected[i]) << columns[i].name;
      }
    }
    CollectedRows first_two;  // a sink that has what it can use stops the replay
    first_two.stop_after = 2;
    // A second replay of the same spool starts again from the first row.
    spool.replay(first_two);
    EXPECT_EQ(first_two.rows.size(), 2u);
  }
  EXPECT_TRUE(fs::is_empty(folder));  // the spool goes with its owner
}

// In both cases the rows keep coming after the refusal, as the runner has no need to stop. The
// spool must ignore them, keep its reason and refuse to replay, so that a partial result cannot
// pass for a whole one.
TEST_F(WorkbookFileTest, ASpoolWithoutRoomOnTheDiskStopsGrowingAndSaysWhyInThai) {
  struct Case {
    const char* what;
    std::uint64_t free_at_first;  // bytes free at the first check (the first MiB written)
    std::uint64_t free_later;
  };
  const Case cases[] = {
      {"refused before the first write", 10 << 20, 10 << 20},
      // Room for the start, then the disk fills: refused with part of the rows on the disk.
      {"refused in the middle", 1ull << 40, 10 << 20},
  };
  const std::string text(1000, 'x');
  for (const Case& c : cases) {
    int checks = 0;
    ResultSpool spool(folder, 50 << 20, [&](const fs::path& asked) -> std::optional<std::uint64_t> {
      EXPECT_EQ(asked, folder);
      // The first check gets the first figure and later checks the second; the counter starts anew
      // with each case.
      return checks++ == 0 ? c.free_at_first : c.free_later;
    });
    spool.begin({{"note", connectors::converter_for(MYSQL_TYPE_VAR_STRING, 0, 45)}});
    const RawRow row{{text}};
    for (int i = 0; i < 20'000; ++i) row.feed(spool);  // 20 MB of rows
    EXPECT_GE(checks, 1) << c.what;
    EXPECT_TRUE(spool.failure().starts_with("พื้นที่ว่างบนดิสก์ของโฟลเดอร์โปรแกรมเหลือ 10 MB ไม่พอ"))
        << c.what << ": " << spool.failure();
    // Of the 20 MB fed, less than 10 MiB was taken, so the spool did stop growing.
    EXPECT_LT(spool.bytes(), 10u << 20) << c.what;
    CollectedRows back;
    EXPECT_THROW(spool.replay(back), std::runtime_error) << c.what;
  }
  EXPECT_TRUE(fs::is_empty(folder));
}

TEST(WorkbookRoom, ALargeFileNeedsItsSheetTwiceAndNoMoreThanTheLimitAllows) {
  constexpr std::uint64_t MB = 1 << 20;
  // The sheet is reckoned at four times the spooled bytes, and room is needed for it twice plus
  // the limit: 1 MB gives 8 + 50 = 58 MB, and 110 MB gives 880 + 50 = 930 MB. The sheet is capped
  // at 1000 MB here, so even a huge spool asks for 2050 MB.
  EXPECT_EQ(workbook_room_needed(1 * MB, 50 * MB), 2 * 4 * MB + 50 * MB);
  EXPECT_EQ(workbook_room_needed(110 * MB, 50 * MB), 2 * 440 * MB + 50 * MB);
  // Past the XML that could still zip below the limit the sheet stops growing.
  EXPECT_EQ(workbook_room_needed(100'000 * MB, 50 * MB), 2 * 1000 * MB + 50 * MB);
}

// Forbidden characters become underscores one for one, as do apostrophes at either end. A blank
// name becomes "Sheet", and "History", which Excel reserves, gets an underscore. With " (12)"
// taking five of the 31 units, 26 letters are left. Fifteen two-unit characters make 30, and a
// sixteenth would make 32, so it is dropped whole and not split.
TEST(WorkbookNames, SheetNamesKeepToWhatExcelAllows) {
  struct Case {
    const char* job;
    std::uint64_t number;
    const char* sheet;
  };
  const Case cases[] = {
      {"รายชื่อผู้ป่วย", 1, "รายชื่อผู้ป่วย"},
      {"รายชื่อผู้ป่วย", 2, "รายชื่อผู้ป่วย (2)"},
      {"OPD [ER]: a/b\\c*d?", 1, "OPD _ER__ a_b_c_d_"},
      {"'quoted'", 1, "_quoted_"},
      {"  ", 1, "Sheet"},
      {"History", 1, "History_"},
      // 31 units, and the suffix takes its room from the name.
      {"abcdefghijklmnopqrstuvwxyz0123456789", 1, "abcdefghijklmnopqrstuvwxyz01234"},
      {"abcdefghijklmnopqrstuvwxyz0123456789", 12, "abcdefghijklmnopqrstuvwxyz (12)"},
      // A character beyond U+FFFF counts two units in Excel.
      {"📊📊📊📊📊📊📊📊📊📊📊📊📊📊📊📊", 1, "📊📊📊📊📊📊📊📊📊📊📊📊📊📊📊"},
  };
  for (const auto& c : cases) EXPECT_EQ(excel_sheet_name(c.job, c.number), c.sheet) << c.job;
}

TEST(WorkbookNames, FileNameAndCaption) {
  const WallTime at{sys_days(year(2026) / 12 / 15), 8, 30, 5, 0};
  EXPECT_EQ(workbook_file_name("รายชื่อผู้ป่วย", at), "รายชื่อผู้ป่วย 2026-12-15 0830.xlsx");
  // The six characters after c that file names cannot hold turn into six underscores, and the dot
  // at the end is dropped.
  EXPECT_EQ(workbook_file_name("a/b:c*?\"<>|.", at), "a_b_c______ 2026-12-15 0830.xlsx");
  EXPECT_EQ(workbook_file_name("", at), "Varnock 2026-12-15 0830.xlsx");
  EXPECT_EQ(workbook_caption("รายชื่อผู้ป่วย", 350), "รายชื่อผู้ป่วย (350 แถว)");
  // Without a name the caption starts at the bracket, with no leading space.
  EXPECT_EQ(workbook_caption("", 3), "(3 แถว)");
  EXPECT_EQ(megabytes_text(50ull * 1024 * 1024), "50 MB");
  // Units are 1024 * 1024 bytes: 77,000,000 / 1,048,576 is about 73.43, cut to one decimal. A
  // whole number, as above, shows none.
  EXPECT_EQ(megabytes_text(77'000'000), "73.4 MB");
}

}  // namespace
}  // namespace varnock::jobs
