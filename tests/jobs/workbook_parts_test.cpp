// The pieces around a run's workbook: its temporary file's life and the names it goes by.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "jobs/xlsx/run_attachment.h"
#include "jobs/xlsx/workbook_file.h"
#include "jobs/xlsx/workbook_names.h"
#include "tests/jobs/killed_holder.h"
#include "tests/support/test_env.h"

namespace varnock::jobs {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono;

class WorkbookFileTest : public ::testing::Test {
 protected:
  void SetUp() override { folder = test::make_temp_dir("varnock-workbook-file"); }
  void TearDown() override {
    std::error_code ignored;
    fs::remove_all(folder, ignored);
  }
  fs::path folder;
};

TEST_F(WorkbookFileTest, TheFileGoesWithItsOwnerAndStaysWhileHeld) {
  fs::path path;
  {
    WorkbookFile file(folder);
    path = file.path();
    EXPECT_EQ(path.parent_path(), folder);
    EXPECT_TRUE(path.filename().string().starts_with("xlsx_"));
    std::ofstream(path, std::ios::binary | std::ios::trunc) << "workbook bytes";
    EXPECT_EQ(file.open_for_reading(), 14u);
    char buffer[8] = {};
    EXPECT_EQ(file.read_at(9, buffer, sizeof buffer), 5u);
    EXPECT_EQ(std::string(buffer, 5), "bytes");
    EXPECT_EQ(file.read_at(14, buffer, sizeof buffer), 0u);

    // A start-up meanwhile (another instance) leaves a file a live run holds.
    remove_stale_workbook_files(folder);
    EXPECT_TRUE(fs::exists(path));
  }
  EXPECT_FALSE(fs::exists(path));
  EXPECT_TRUE(fs::is_empty(folder));
}

TEST_F(WorkbookFileTest, TheNextStartRemovesWhatAKilledProgramLeftAndNothingElse) {
  const fs::path left = testing::leave_file_of_killed_process(folder);
  ASSERT_TRUE(fs::exists(left));
  std::ofstream(folder / "config.json") << "{}";
  std::ofstream(folder / "xlsx_notes.txt") << "not ours";

  remove_stale_workbook_files(folder);
  EXPECT_FALSE(fs::exists(left));
  EXPECT_TRUE(fs::exists(folder / "config.json"));
  EXPECT_TRUE(fs::exists(folder / "xlsx_notes.txt"));
  remove_stale_workbook_files(folder / "no-such-folder");  // nothing to do, no failure
}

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
  EXPECT_EQ(workbook_file_name("a/b:c*?\"<>|.", at), "a_b_c______ 2026-12-15 0830.xlsx");
  EXPECT_EQ(workbook_file_name("", at), "Varnock 2026-12-15 0830.xlsx");
  EXPECT_EQ(workbook_caption("รายชื่อผู้ป่วย", 350), "รายชื่อผู้ป่วย (350 แถว)");
  EXPECT_EQ(workbook_caption("", 3), "(3 แถว)");
  EXPECT_EQ(megabytes_text(50ull * 1024 * 1024), "50 MB");
  EXPECT_EQ(megabytes_text(77'000'000), "73.4 MB");
}

}  // namespace
}  // namespace varnock::jobs
