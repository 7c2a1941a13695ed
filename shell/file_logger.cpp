#include "shell/file_logger.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <functional>
#include <iostream>
#include <system_error>
#include <utility>
#include <vector>

#include "config/file_io.h"
#include "shell/log_file_io.h"
#include "util/busy_retry.h"
#include "util/utf8.h"

namespace varnock::shell {

namespace fs = std::filesystem;

namespace {

struct LevelName {
  LogLevel level;
  std::string_view name;
};
constexpr std::array<LevelName, 2> LEVEL_NAMES{
    {{LogLevel::info, "INFO"}, {LogLevel::error, "ERROR"}}};

std::string_view level_name(LogLevel level) {
  for (const auto& entry : LEVEL_NAMES)
    if (entry.level == level) return entry.name;
  return "INFO";
}

// A path as UTF-8 text; path::string() would throw on Windows for names outside the code page.
std::string path_text(const fs::path& path) {
  std::u8string text = path.u8string();
  return std::string(text.begin(), text.end());
}

std::string errno_text(int code) {
  return std::error_code(code, std::generic_category()).message();
}

// A record ended abruptly (a full disk, a killed process) leaves the file without a final line
// break; the next record then starts on a line of its own instead of being glued to the torn one.
bool ends_mid_line(const fs::path& path) {
  std::error_code ec;
  auto size = fs::file_size(path, ec);
  if (ec || size == 0) return false;
  FilePtr file = open_log_file(path, LogFileMode::read);
  if (!file || std::fseek(file.get(), -1, SEEK_END) != 0) return false;
  return std::fgetc(file.get()) != '\n';
}

void append_escaped(std::string& out, unsigned code_point) {
  static constexpr char hex[] = "0123456789ABCDEF";
  out += "\\u";
  for (int shift = 12; shift >= 0; shift -= 4) out += hex[(code_point >> shift) & 0xF];
}

// Every line break of the text (CR LF, CR or LF) becomes the platform's line end; invalid UTF-8
// becomes U+FFFD, so the file stays readable as UTF-8. Other control characters (C0 but tab, DEL,
// C1), which a job name or a server's text may carry, are written as "\uXXXX": raw, a NUL cuts
// the line short in many readers and an escape sequence drives the terminal that shows the log.
void append_text(std::string& out, std::string_view text) {
  std::string valid;
  if (!util::is_valid_utf8(text)) {
    valid = util::encode_utf8(util::decode_utf8(text));
    text = valid;
  }
  for (std::size_t i = 0; i < text.size(); ++i) {
    const auto c = static_cast<unsigned char>(text[i]);
    if (c == '\r' || c == '\n') {
      if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
      out += LOG_LINE_END;
    } else if ((c < 0x20 && c != '\t') || c == 0x7F) {
      append_escaped(out, c);
    } else if (c == 0xC2 && i + 1 < text.size() &&
               static_cast<unsigned char>(text[i + 1]) <= 0x9F) {
      // U+0080 to U+009F; valid UTF-8 puts a continuation byte (0x80 or above) here.
      append_escaped(out, static_cast<unsigned char>(text[++i]));
    } else {
      out += static_cast<char>(c);
    }
  }
}

std::string format_record(const std::tm& time, LogLevel level, std::string_view message,
                          std::string_view description) {
  std::string record = format_log_time(time);
  record += " [";
  record += level_name(level);
  record += "] ";
  append_text(record, message);
  record += LOG_LINE_END;
  while (!description.empty() && (description.back() == '\n' || description.back() == '\r'))
    description.remove_suffix(1);
  if (!description.empty()) {
    append_text(record, description);
    record += LOG_LINE_END;
  }
  return record;
}

// "app.log." followed by a date as %Y-%m-%d; only such names are backups.
bool is_backup_name(std::string_view name) {
  constexpr std::string_view prefix = "app.log.";
  constexpr std::string_view shape = "0000-00-00";
  if (name.size() != prefix.size() + shape.size() || !name.starts_with(prefix)) return false;
  name.remove_prefix(prefix.size());
  for (std::size_t i = 0; i < shape.size(); ++i) {
    bool digit = name[i] >= '0' && name[i] <= '9';
    if (shape[i] == '0' ? !digit : name[i] != shape[i]) return false;
  }
  return true;
}

LogClock::time_point modification_time(const fs::path& path, LogClock::time_point fallback) {
  std::error_code ec;
  if (!fs::exists(path, ec)) return fallback;
  auto stamp = fs::last_write_time(path, ec);
  if (ec) return fallback;
  return std::chrono::time_point_cast<LogClock::time_point::duration>(
      std::chrono::file_clock::to_sys(stamp));
}

}  // namespace

FileLogger::FileLogger(fs::path folder, LogClock clock)
    : folder_(std::move(folder)), clock_(std::move(clock)) {}

FileLogger::~FileLogger() = default;

void FileLogger::open() {
  std::lock_guard lock(mutex_);
  if (has_output_) return;
  LogClock::time_point now = clock_.now();
  LogClock::time_point written = modification_time(file_path(), now);
  open_log();
  start_day(written);
  has_output_ = true;
}

bool FileLogger::has_output() const {
  std::lock_guard lock(mutex_);
  return has_output_;
}

std::string FileLogger::last_error() const {
  std::lock_guard lock(mutex_);
  return last_error_;
}

void FileLogger::open_log() {
  fs::path path = file_path();
  bool torn = ends_mid_line(path);
  // Another program (antivirus, backup, an editor) may hold the file for a moment.
  struct Opened {
    FilePtr file;
    int error = 0;
  };
  Opened opened = util::retry_while_busy(
      [&] {
        errno = 0;
        FilePtr file = open_log_file(path, LogFileMode::append);
        const int error = errno;
        return Opened{std::move(file), error};
      },
      [](const Opened& attempt) {
        return !attempt.file && config::file_io::is_access_refused(
                                    std::error_code(attempt.error, std::generic_category()));
      });
  FilePtr file = std::move(opened.file);
  if (!file) {
    std::string cause = opened.error != 0 ? errno_text(opened.error) : "unknown cause";
    throw LogFileError("Cannot open the log file " + path_text(path) + ": " + cause);
  }
  if (torn) std::fwrite(LOG_LINE_END.data(), 1, LOG_LINE_END.size(), file.get());
  file_ = std::move(file);
}

void FileLogger::start_day(LogClock::time_point moment) {
  day_ = clock_.local_time(moment);
  rotate_at_ = clock_.next_local_midnight(moment);
}

bool FileLogger::log(LogLevel level, std::string_view message,
                     std::string_view description) noexcept {
  try {
    std::lock_guard lock(mutex_);
    if (!has_output_) return false;
    LogClock::time_point now = clock_.now();
    if (now >= rotate_at_) rotate(now);
    if (!file_) {
      try {
        open_log();
      } catch (const LogFileError& e) {
        report(e.what());
        return false;
      }
    }
    std::string record = format_record(clock_.local_time(now), level, message, description);
    errno = 0;
    bool written = std::fwrite(record.data(), 1, record.size(), file_.get()) == record.size() &&
                   std::fflush(file_.get()) == 0;
    if (!written) {
      std::string cause = errno != 0 ? errno_text(errno) : "write error";
      // Closing drops what the stream still buffers; the next record reopens the file.
      file_.reset();
      report("Cannot write to the log file " + path_text(file_path()) + ": " + cause);
      return false;
    }
    return true;
  } catch (...) {
    return false;  // out of memory while building the record: the caller must not see it
  }
}

// Moves the finished day's file to its backup and starts a new, empty file. When the move fails
// (the file held open by another program, a full disk), logging goes on in the same file and
// the next record tries again, so nothing is lost and the backup still gets the ended day's date.
void FileLogger::rotate(LogClock::time_point now) {
  file_.reset();
  fs::path backup = folder_ / ("app.log." + format_log_date(day_));
  if (!move_to_backup(backup)) return;
  start_day(now);
  prune_backups();
}

bool FileLogger::move_to_backup(const fs::path& backup) {
  std::error_code ec;
  fs::path path = file_path();
  if (!fs::exists(path, ec)) return !ec;  // removed by hand: nothing to keep
  if (fs::exists(backup, ec)) return append_to_backup(backup);
  ec = util::retry_while_busy(
      [&] {
        std::error_code attempt;
        fs::rename(path, backup, attempt);
        return attempt;
      },
      [](const std::error_code& attempt) { return config::file_io::is_access_refused(attempt); });
  if (ec)
    report("Cannot rename the log file " + path_text(path) + " to " + path_text(backup) + ": " +
           ec.message());
  return !ec;
}

// A backup with the same date already exists (the clock was set back, or another copy of the
// program rotated first): the finished file is appended to it, so both keep their lines.
bool FileLogger::append_to_backup(const fs::path& backup) {
  fs::path path = file_path();
  std::error_code ec;
  auto original_size = fs::file_size(backup, ec);
  if (ec) {
    report("Cannot read the size of the log backup " + path_text(backup) + ": " + ec.message());
    return false;
  }
  auto fail = [&](const std::string& problem) {
    std::error_code ignored;
    fs::resize_file(backup, original_size, ignored);  // take back a partial copy
    report(problem);
    return false;
  };
  {
    FilePtr source = open_log_file(path, LogFileMode::read);
    FilePtr target = open_log_file(backup, LogFileMode::append);
    if (!source || !target)
      return fail("Cannot open the log file " + path_text(path) + " or its backup " +
                  path_text(backup) + ": " + errno_text(errno));
    std::vector<char> buffer(1 << 16);
    while (std::size_t n = std::fread(buffer.data(), 1, buffer.size(), source.get())) {
      if (std::fwrite(buffer.data(), 1, n, target.get()) != n)
        return fail("Cannot append the log file to its backup " + path_text(backup) + ": " +
                    errno_text(errno));
    }
    if (std::ferror(source.get()) || std::fflush(target.get()) != 0)
      return fail("Cannot append the log file to its backup " + path_text(backup) + ": " +
                  errno_text(errno));
  }
  fs::remove(path, ec);
  if (ec)
    return fail("Cannot remove the log file " + path_text(path) + " after copying it to " +
                path_text(backup) + ": " + ec.message());
  return true;
}

void FileLogger::prune_backups() {
  std::vector<std::string> names;
  std::error_code ec;
  for (fs::directory_iterator it(folder_, ec), end; !ec && it != end; it.increment(ec)) {
    std::string name = path_text(it->path().filename());
    if (is_backup_name(name)) names.push_back(std::move(name));
  }
  if (ec) {
    report("Cannot list the log folder " + path_text(folder_) + ": " + ec.message());
    return;
  }
  if (names.size() <= MAX_BACKUPS) return;
  // The date text sorts like the date itself.
  std::sort(names.begin(), names.end(), std::greater<>());
  for (std::size_t i = MAX_BACKUPS; i < names.size(); ++i) {
    fs::remove(folder_ / names[i], ec);
    if (ec)
      report("Cannot delete the old log backup " + path_text(folder_ / names[i]) + ": " +
             ec.message());
  }
}

// The logger cannot log its own trouble; it keeps the latest description and tells standard
// error once per new problem.
void FileLogger::report(std::string problem) {
  if (problem == last_error_) return;
  last_error_ = std::move(problem);
  std::cerr << "varnock: " << last_error_ << '\n';
}

}  // namespace varnock::shell
