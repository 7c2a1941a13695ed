#include "config_test_support.h"

#include <grp.h>
#include <pwd.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace varnock::config::testing {

namespace fs = std::filesystem;

ScratchDir::ScratchDir() {
  std::string pattern = (fs::temp_directory_path() / "varnock-config-XXXXXX").string();
  if (mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
  path_ = pattern;
  fs::permissions(path_, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                             fs::perms::others_read | fs::perms::others_exec);
}

ScratchDir::~ScratchDir() {
  std::error_code ignored;
  // Folders a test made unwritable must be opened up again before they can be emptied.
  for (auto it = fs::recursive_directory_iterator(path_, ignored);
       it != fs::recursive_directory_iterator(); it.increment(ignored)) {
    if (it->is_directory(ignored) && !it->is_symlink(ignored))
      fs::permissions(it->path(), fs::perms::owner_all, fs::perm_options::add, ignored);
  }
  fs::remove_all(path_, ignored);
}

ScopedAppData::ScopedAppData(const fs::path& value) {
  if (const char* old = std::getenv("APPDATA")) old_ = old;
  setenv("APPDATA", value.c_str(), 1);
}

ScopedAppData::~ScopedAppData() {
  if (old_)
    setenv("APPDATA", old_->c_str(), 1);
  else
    unsetenv("APPDATA");
}

std::string read_bytes(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw std::runtime_error("cannot read " + path.string());
  std::ostringstream out;
  out << in.rdbuf();
  return out.str();
}

void write_bytes(const fs::path& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << bytes;
  if (!out) throw std::runtime_error("cannot write " + path.string());
}

struct stat stat_of(const fs::path& path) {
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0) throw std::runtime_error("cannot stat " + path.string());
  return st;
}

std::vector<std::string> temp_files_in(const fs::path& dir) {
  std::vector<std::string> names;
  std::error_code ec;
  for (const auto& entry : fs::directory_iterator(dir, ec)) {
    const std::string name = entry.path().filename().string();
    if (name.rfind("cfg_", 0) == 0) names.push_back(name);
  }
  return names;
}

std::optional<std::string> run_in_child(const std::function<void(int fd)>& work) {
  int fds[2];
  if (pipe(fds) != 0) return std::nullopt;
  const pid_t pid = fork();
  if (pid < 0) return std::nullopt;
  if (pid == 0) {
    close(fds[0]);
    work(fds[1]);
    close(fds[1]);
    _exit(0);
  }
  close(fds[1]);
  std::string text;
  char buffer[4096];
  for (;;) {
    const ssize_t n = read(fds[0], buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    text.append(buffer, static_cast<std::size_t>(n));
  }
  close(fds[0]);
  int status = 0;
  while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return std::nullopt;
  return text;
}

namespace {

void write_all(int fd, const std::string& text) {
  std::size_t done = 0;
  while (done < text.size()) {
    const ssize_t n = write(fd, text.data() + done, text.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return;
    done += static_cast<std::size_t>(n);
  }
}

const passwd* nobody() {
  static const passwd* entry = getpwnam("nobody");
  return entry;
}

}  // namespace

uid_t unprivileged_uid() {
  return geteuid() == 0 && nobody() ? nobody()->pw_uid : geteuid();
}
gid_t unprivileged_gid() {
  return geteuid() == 0 && nobody() ? nobody()->pw_gid : getegid();
}

std::optional<std::string> run_unprivileged(const std::function<std::string()>& work) {
  const bool as_root = geteuid() == 0;
  const passwd* user = nobody();
  return run_in_child([&](int fd) {
    if (as_root) {
      if (user == nullptr) {
        write_all(fd, "DROP-FAILED: no user nobody");
        return;
      }
      if (setgroups(0, nullptr) != 0 || setgid(user->pw_gid) != 0 || setuid(user->pw_uid) != 0) {
        write_all(fd, std::string("DROP-FAILED: ") + std::strerror(errno));
        return;
      }
      if (setuid(0) == 0) {  // must not be able to return to root
        write_all(fd, "DROP-FAILED: root regained");
        return;
      }
    }
    write_all(fd, work());
  });
}

std::string encode_result(const SaveResult& result) {
  return std::string(result.ok ? "1" : "0") + result.message;
}

SaveResult decode_result(const std::string& text) {
  if (text.empty() || (text[0] != '0' && text[0] != '1'))
    return SaveResult{false, "UNDECODABLE: " + text};
  return SaveResult{text[0] == '1', text.substr(1)};
}

Document sample_document(int jobs, int users) {
  Json root = Json::object();
  root["db"] = {{"host", "db.example"},
                {"port", 3307},
                {"user", "reporter"},
                {"password", "s3cret-ผ่าน"},
                {"database", "hos"}};
  root["telegram"] = {{"unit", "ห้องยา"}, {"bot_token", "123:ABC"}, {"chat_id", "-100"}};
  root["telegram_list"] = Json::array();
  for (int i = 0; i < 20; ++i)
    root["telegram_list"].push_back({{"unit", "unit " + std::to_string(i)},
                                     {"bot_token", "tok" + std::to_string(i)},
                                     {"chat_id", std::to_string(-1000 - i)}});
  Json records = Json::array();
  for (int i = 0; i < jobs; ++i) {
    records.push_back({{"name", "รายงาน " + std::to_string(i)},
                       {"days", {"จันทร์", "พุธ", "ศุกร์"}},
                       {"times", {"08:30", "16:00"}},
                       {"bot_token", i % 3 == 0 ? "" : "999:job-token-" + std::to_string(i)},
                       {"chat_id", ""},
                       {"unit", "unit " + std::to_string(i % 20)},
                       {"enabled", i % 5 != 0},
                       {"message", "📊 สรุปยอด\\n{name}: {count} ราย"},
                       {"sql",
                        "SELECT name, COUNT(*) AS count FROM visits WHERE day = CURDATE() "
                        "GROUP BY name -- job " +
                            std::to_string(i)}});
  }
  root["jobs"] = std::move(records);
  Json people = Json::array();
  for (int i = 0; i < users; ++i)
    people.push_back({{"username", "user" + std::to_string(i)},
                      {"password", "รหัส-" + std::to_string(i * 7919)}});
  root["users"] = std::move(people);
  return Document(std::move(root));
}

}  // namespace varnock::config::testing
