#include "shell/logo_assets.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>

#include "shell/resources.h"
#include "shell/scaled_icons.h"
#include "tests/support/test_env.h"

namespace varnock::shell {
namespace {

namespace fs = std::filesystem;

class TempDir {
 public:
  TempDir() { path_ = test::make_temp_dir("varnock-logo-"); }
  ~TempDir() {
    std::error_code ignored;
    fs::permissions(path_, fs::perms::owner_all, ignored);
    fs::remove_all(path_, ignored);
  }
  const fs::path& path() const { return path_; }

 private:
  fs::path path_;
};

void write_file(const fs::path& path, const std::string& content) {
  fs::create_directories(path.parent_path());
  std::ofstream(path, std::ios::binary) << content;
}

std::string read_file(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

TEST(Sha1, DigestsTheWholeFileOrGivesEmptyText) {
  TempDir dir;
  write_file(dir.path() / "abc", "abc");
  write_file(dir.path() / "empty", "");
  EXPECT_EQ(_sha1(dir.path() / "abc"), "a9993e364706816aba3e25717850c26c9cd0d89d");
  EXPECT_EQ(_sha1(dir.path() / "empty"), "da39a3ee5e6b4b0d3255bfef95601890afd80709");
  EXPECT_EQ(_sha1(dir.path() / "missing"), "");
  EXPECT_EQ(_sha1(dir.path()), "");  // a folder cannot be read as a file
}

TEST(CopyLogoAssets, CopiesMissingOrChangedAssetsAndSkipsAbsentOnes) {
  TempDir dir;
  const fs::path assets = dir.path() / "assets";
  const fs::path logo = dir.path() / "profile" / "Varnock" / "logo";
  write_file(assets / "app.ico", "ico");
  write_file(assets / "app-256.png", "big");  // app-32.png is missing from the resources

  EXPECT_EQ(copy_logo_assets(assets, logo), (std::vector<std::string>{"app.ico", "app-256.png"}));
  EXPECT_EQ(read_file(logo / "app.ico"), "ico");
  EXPECT_FALSE(fs::exists(logo / "app-32.png"));

  // Equal content is left alone; a copy changed by hand and a newly shipped asset are replaced.
  EXPECT_TRUE(copy_logo_assets(assets, logo).empty());
  write_file(logo / "app.ico", "edited");
  write_file(assets / "app-256.png", "new artwork");
  EXPECT_EQ(copy_logo_assets(assets, logo), (std::vector<std::string>{"app.ico", "app-256.png"}));
  EXPECT_EQ(read_file(logo / "app.ico"), "ico");
  EXPECT_EQ(read_file(logo / "app-256.png"), "new artwork");
}

TEST(CopyLogoAssets, CopiesContentOnlyNotPermissions) {
  TempDir dir;
  write_file(dir.path() / "assets" / "app.ico", "ico");
  fs::permissions(dir.path() / "assets" / "app.ico", fs::perms::owner_read);
  ASSERT_EQ(copy_logo_assets(dir.path() / "assets", dir.path() / "logo").size(), 1u);
  EXPECT_TRUE((fs::status(dir.path() / "logo" / "app.ico").permissions() &
               fs::perms::owner_write) != fs::perms::none);
}

TEST(CopyLogoAssets, AnUncreatableLogoFolderCopiesNothingAndDoesNotFail) {
  TempDir dir;
  write_file(dir.path() / "assets" / "app.ico", "ico");
  // A file where a folder should be: no one, root included, can create the folder below it.
  write_file(dir.path() / "blocked", "");
  EXPECT_TRUE(copy_logo_assets(dir.path() / "assets", dir.path() / "blocked" / "logo").empty());
}

TEST(FindResourcesDir, PrefersTheExecutablesFolderThenTheInstalledShareThenTheFallback) {
  TempDir dir;
  const fs::path beside = dir.path() / "portable";
  const fs::path installed = dir.path() / "prefix";
  const fs::path source = dir.path() / "source";
  fs::create_directories(beside / "assets");
  fs::create_directories(installed / "bin");
  fs::create_directories(installed / "share" / "varnock" / "assets");
  fs::create_directories(source / "assets");
  fs::create_directories(dir.path() / "build");

  EXPECT_EQ(find_resources_dir(beside / "varnock.exe", source), beside);
  EXPECT_EQ(find_resources_dir(installed / "bin" / "varnock", source),
            installed / "share" / "varnock");
  EXPECT_EQ(find_resources_dir(dir.path() / "build" / "varnock", source), source);
  // Nowhere: the executable's folder, where every asset then reads as missing.
  EXPECT_EQ(find_resources_dir(dir.path() / "build" / "varnock", dir.path() / "nowhere"),
            dir.path() / "build");
}

TEST(ResourcePath, JoinsThePartsInOrderUnderTheResourcesFolder) {
  EXPECT_EQ(resource_path("assets", "app.ico"), resources_dir() / "assets" / "app.ico");
  // This test binary lies outside the source tree, so a development build falls back to it.
  EXPECT_TRUE(fs::exists(resource_path("assets")));
}

TEST(ScaledIcons, TheNearestScalingComesFirstAndTheLargerOfTwoAsNear) {
  struct Case {
    double scale;
    const char* first_logo;
    const char* then_logo;
  };
  static constexpr Case cases[] = {
      {1.0, "app-256.png", "app-320.png"},   // 96 DPI
      {1.25, "app-320.png", "app-384.png"},  // 120 DPI: 150 % and 100 % are as near; the larger
      {1.5, "app-384.png", "app-320.png"},   // 144 DPI
      {1.75, "app-512.png", "app-384.png"},  // 168 DPI: between 150 and 200 %
      {0.96, "app-256.png", "app-320.png"},  // a 92-DPI X screen
      {3.0, "app-512.png", "app-384.png"},   // beyond the largest
  };
  for (const Case& c : cases) {
    const std::vector<ScaledIcon> icons = icons_nearest(c.scale);
    ASSERT_EQ(icons.size(), SCALED_ICONS.size());
    EXPECT_STREQ(icons[0].logo, c.first_logo) << c.scale;
    EXPECT_STREQ(icons[1].logo, c.then_logo) << c.scale;
  }
  // Every file the table names is drawn and shipped with the program's assets.
  for (const ScaledIcon& icon : SCALED_ICONS) {
    EXPECT_TRUE(fs::exists(fs::path(VARNOCK_SOURCE_DIR) / "assets" / icon.window_icon));
    EXPECT_TRUE(fs::exists(fs::path(VARNOCK_SOURCE_DIR) / "assets" / icon.logo));
    EXPECT_NE(std::find(ASSET_FILES.begin(), ASSET_FILES.end(), std::string_view(icon.logo)),
              ASSET_FILES.end());
  }
}

}  // namespace
}  // namespace varnock::shell
