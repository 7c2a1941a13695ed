// Every sign-in method the connector has, found without plugin files beside the program.
#include <gtest/gtest.h>
#include <mysql.h>

#include <filesystem>
#include <memory>
#include <string>

#include "connectors/global_init.h"
#include "tests/support/test_env.h"

// From mysql/client_plugin.h, which the Windows build's headers cannot include (it needs a header
// Connector/C does not install).
extern "C" struct st_mysql_client_plugin* STDCALL mysql_client_find_plugin(MYSQL* mysql,
                                                                           const char* name,
                                                                           int type);

namespace varnock::connectors {
namespace {

constexpr int AUTHENTICATION_PLUGIN_TYPE = 2;  // MYSQL_CLIENT_AUTHENTICATION_PLUGIN

struct MysqlClose {
  void operator()(MYSQL* mysql) const noexcept { mysql_close(mysql); }
};

// caching_sha2_password and sha256_password are MySQL 8's; client_ed25519 MariaDB's; dialog and
// mysql_clear_password serve PAM and LDAP accounts.
constexpr const char* SIGN_IN_PLUGINS[] = {
    "mysql_native_password", "caching_sha2_password", "sha256_password", "client_ed25519", "dialog",
    "mysql_clear_password"};

TEST(SignInPlugins, EveryMethodIsFoundWithAnEmptyPluginFolder) {
  global_init();
  const std::filesystem::path empty = test::make_temp_dir("varnock-plugins-");
  std::unique_ptr<MYSQL, MysqlClose> mysql(mysql_init(nullptr));
  ASSERT_TRUE(mysql);
#ifdef _WIN32
  // The Windows build's connector has them compiled in (scripts/build-windows-deps).
  ASSERT_EQ(mysql_optionsv(mysql.get(), MYSQL_PLUGIN_DIR, empty.string().c_str()), 0);
#else
  // Debian's libmariadb3 loads them from its own folder, which its package installs with the
  // library (and the program's package depends on it); an empty folder would hide them.
  ASSERT_TRUE(std::filesystem::is_directory(MARIADB_PLUGINDIR)) << MARIADB_PLUGINDIR;
#endif
  for (const char* name : SIGN_IN_PLUGINS) {
    EXPECT_NE(mysql_client_find_plugin(mysql.get(), name, AUTHENTICATION_PLUGIN_TYPE), nullptr)
        << name << ": " << mysql_error(mysql.get());
  }
  std::filesystem::remove_all(empty);
}

}  // namespace
}  // namespace varnock::connectors
