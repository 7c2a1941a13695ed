#include "shell/file_logger.h"

#include <algorithm>
#include <array>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <iostream>
#include <mutex>
#include <optional>
#include <system_error>
#include <utility>
#include <vector>

#include "config/file_io.h"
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

// A record ended abruptly (a full disk, a killed process) leaves the file without a final line
// break; the next record then starts on a line of its own instead of being glued to the torn one.
bool ends_mid_line(const LogFileOps& ops, const fs::path& path) {
  std::error_code ec;
  auto size = fs::file_size(path, ec);
  if (ec || size == 0) return false;
  FilePtr file = ops.open(path, LogFileMode::read, ec);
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
                          std::string_view description, bool plain) {
  if (plain) {
    std::string line;
    append_text(line, message);
    return line + std::string(LOG_LINE_END);
  }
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

// The file's name, ".", and a date as %Y-%m-%d; only such names are backups.
bool is_backup_name(std::string_view name, std::string_view file_name) {
  constexpr std::string_view shape = "0000-00-00";
  const std::string prefix = std::string(file_name) + ".";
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

struct Record {
  std::uint64_t number = 0;  // in the order of the calls, from 1
  LogClock::time_point time;
  LogLevel level = LogLevel::info;
  std::string message;
  std::string description;
};

// The operator's texts; the causes come from the system and name only files.
std::string failure_notice(const std::string& problem, bool records_wait) {
  return "คำเตือน: ไฟล์บันทึกมีปัญหา: " + problem +
         (records_wait ? " (บรรทัดใหม่เก็บไว้ในหน่วยความจำก่อน และจะเขียนลงไฟล์เมื่อเขียนได้อีกครั้ง)"
                       : " (บันทึกต่อในไฟล์เดิม และจะลองอีกครั้งที่บรรทัดถัดไป)");
}

std::string recovery_notice(const fs::path& path, std::size_t lost) {
  std::string text = "ไฟล์บันทึก " + path_text(path) + " เขียนได้อีกครั้ง: บรรทัดที่ค้างอยู่เขียนลงไฟล์แล้ว";
  if (lost > 0) text += " ยกเว้น " + std::to_string(lost) + " บรรทัดที่เก่าที่สุด ซึ่งเกินที่เก็บได้และถูกทิ้งไป";
  return text;
}

std::string lost_record_text(std::size_t lost) {
  return std::to_string(lost) +
         " log records were dropped, oldest first, while the log file could not be written";
}

}  // namespace

// The queue and the file, shared by the callers and the writer thread. Two locks: `queue_mutex_`
// is held only for moments, so a caller never waits on the disk; `file_mutex_` is held by the
// writer while it writes, and by open() before the logger has output. Order: file, then queue.
class FileLogger::Writer {
 public:
  Writer(fs::path folder, LogClock clock, FileLoggerOptions options)
      : folder_(std::move(folder)), clock_(std::move(clock)), options_(std::move(options)) {
    options_.max_waiting = std::max<std::size_t>(options_.max_waiting, 1);
  }

  void open();
  bool has_output() const;
  bool queue(LogLevel level, std::string_view message, std::string_view description) noexcept;
  bool flush(std::chrono::milliseconds limit);
  void set_notice(Notice notice);
  std::string last_error() const;
  // Asks the writer for a last attempt and to end; true when it ended within `limit`.
  bool stop(std::chrono::milliseconds limit);
  void run() noexcept;

 private:
  struct Outcome {
    std::size_t written = 0;             // records from the front of the batch now in the file
    bool lost_written = false;           // the line saying how many were dropped is in the file
    std::optional<std::string> problem;  // why the rest were not written
  };

  fs::path file_path() const { return folder_ / options_.file_name; }
  // Writer side, under file_mutex_.
  Outcome write_batch(const std::deque<Record>& batch, std::size_t lost);
  bool write_record(const std::string& text, Outcome& outcome);
  void open_log();  // throws LogFileError
  void start_day(LogClock::time_point moment);
  void rotate(LogClock::time_point now);
  bool move_to_backup(const fs::path& backup);
  bool append_to_backup(const fs::path& backup);
  void prune_backups();
  void report(std::string problem);
  bool busy(const std::error_code& error) const { return config::file_io::is_busy(error); }
  // Under queue_mutex_.
  void keep_back(std::deque<Record> unwritten, std::size_t lost);
  void drop_oldest();
  void deliver(std::vector<std::string> notices, std::unique_lock<std::mutex>& lock);

  const fs::path folder_;
  const LogClock clock_;
  FileLoggerOptions options_;

  std::mutex file_mutex_;
  FilePtr file_;
  // The current file holds the records of the local day `day_`, which ends at `rotate_at_`.
  std::tm day_{};
  LogClock::time_point rotate_at_{};
  std::optional<std::string> rotation_problem_;

  mutable std::mutex queue_mutex_;
  std::condition_variable wake_;        // the writer: records, an attempt asked for, the end
  std::condition_variable settled_;     // flush() and stop(): an attempt ended, the writer ended
  std::deque<Record> waiting_;          // in order: records kept after a failure, then new ones
  std::size_t lost_ = 0;                // dropped from the front of `waiting_`, not yet said so
  std::size_t lost_since_trouble_ = 0;  // for the recovery notice
  std::uint64_t next_number_ = 1;
  std::uint64_t written_through_ = 0;  // every record up to this number is in the file or lost
  std::uint64_t rounds_started_ = 0;
  std::uint64_t rounds_done_ = 0;
  bool has_output_ = false;
  bool attempt_now_ = false;
  bool failing_ = false;   // the latest attempt left records waiting
  bool troubled_ = false;  // the operator was told of a failure and not yet of the recovery
  std::chrono::steady_clock::time_point retry_at_{};
  bool stopping_ = false;
  bool finished_ = false;
  bool delivering_ = false;
  Notice notice_;
  std::string last_error_;
};

void FileLogger::Writer::open() {
  std::lock_guard file_lock(file_mutex_);
  if (has_output()) return;
  LogClock::time_point now = clock_.now();
  LogClock::time_point written = modification_time(file_path(), now);
  open_log();
  start_day(written);
  std::lock_guard lock(queue_mutex_);
  has_output_ = true;
}

bool FileLogger::Writer::has_output() const {
  std::lock_guard lock(queue_mutex_);
  return has_output_;
}

std::string FileLogger::Writer::last_error() const {
  std::lock_guard lock(queue_mutex_);
  return last_error_;
}

void FileLogger::Writer::set_notice(Notice notice) {
  std::lock_guard lock(queue_mutex_);
  if (!stopping_) notice_ = std::move(notice);
}

bool FileLogger::Writer::queue(LogLevel level, std::string_view message,
                               std::string_view description) noexcept {
  try {
    Record record{0, clock_.now(), level, std::string(message), std::string(description)};
    std::lock_guard lock(queue_mutex_);
    if (!has_output_ || stopping_) return false;
    record.number = next_number_++;
    waiting_.push_back(std::move(record));
    drop_oldest();
    wake_.notify_one();
    return true;
  } catch (...) {
    return false;  // out of memory while copying the texts: the caller must not see it
  }
}

bool FileLogger::Writer::flush(std::chrono::milliseconds limit) {
  std::unique_lock lock(queue_mutex_);
  const std::uint64_t target = next_number_ - 1;
  if (written_through_ >= target) return true;
  // A round under way took everything queued when it started; the next takes the rest.
  const bool taken = rounds_started_ > rounds_done_ && waiting_.empty();
  const std::uint64_t round = taken ? rounds_started_ : rounds_started_ + 1;
  attempt_now_ = true;
  wake_.notify_one();
  settled_.wait_for(lock, limit, [&] { return rounds_done_ >= round || finished_; });
  return written_through_ >= target;
}

bool FileLogger::Writer::stop(std::chrono::milliseconds limit) {
  std::unique_lock lock(queue_mutex_);
  stopping_ = true;
  attempt_now_ = true;
  notice_ = nullptr;
  wake_.notify_one();
  const bool ended = settled_.wait_for(lock, limit, [&] { return finished_; });
  // A notice under way may call back into the logger that is going away; it never waits on
  // the disk, so this wait is short.
  settled_.wait(lock, [&] { return !delivering_; });
  return ended;
}

void FileLogger::Writer::run() noexcept {
  std::unique_lock lock(queue_mutex_);
  for (;;) {
    wake_.wait(lock, [&] { return stopping_ || attempt_now_ || !waiting_.empty(); });
    // After a failure the file is left alone for a while, however many records come.
    if (failing_ && !stopping_ && !attempt_now_)
      wake_.wait_until(lock, retry_at_, [&] { return stopping_ || attempt_now_; });
    const bool last_round = stopping_;
    attempt_now_ = false;
    ++rounds_started_;
    std::deque<Record> batch = std::exchange(waiting_, {});
    const std::size_t lost = std::exchange(lost_, 0);
    lock.unlock();

    Outcome outcome;
    try {
      std::lock_guard file_lock(file_mutex_);
      outcome = write_batch(batch, lost);
    } catch (...) {
      outcome.problem = "out of memory while writing the log file";
    }

    lock.lock();
    if (outcome.written > 0) written_through_ = batch[outcome.written - 1].number;
    batch.erase(batch.begin(), batch.begin() + static_cast<std::ptrdiff_t>(outcome.written));
    std::vector<std::string> notices;
    if (outcome.problem) {
      keep_back(std::move(batch), outcome.lost_written ? 0 : lost);
      failing_ = true;
      retry_at_ = std::chrono::steady_clock::now() + options_.retry_interval;
    } else {
      failing_ = false;
      if (waiting_.empty()) written_through_ = next_number_ - 1;  // dropped ones count as done
    }
    const std::optional<std::string>& problem =
        outcome.problem ? outcome.problem : rotation_problem_;
    if (problem && !troubled_) {
      troubled_ = true;
      notices.push_back(failure_notice(*problem, outcome.problem.has_value()));
    } else if (!problem && troubled_ && !failing_) {
      troubled_ = false;
      notices.push_back(recovery_notice(file_path(), std::exchange(lost_since_trouble_, 0)));
    }
    if (!last_round) deliver(std::move(notices), lock);
    // After the notices: a flush that returns has them in the pane and queued for the file.
    ++rounds_done_;
    settled_.notify_all();
    if (last_round) break;
  }
  if (!waiting_.empty() || lost_ > 0)
    std::cerr << "varnock: " << waiting_.size() + lost_ << " log records could not be written to "
              << path_text(file_path()) << " before the program ended\n";
  finished_ = true;
  settled_.notify_all();
}

// Said outside the lock: the notice logs into this logger again.
void FileLogger::Writer::deliver(std::vector<std::string> notices,
                                 std::unique_lock<std::mutex>& lock) {
  if (notices.empty() || !notice_) return;
  Notice notice = notice_;
  delivering_ = true;
  lock.unlock();
  for (const std::string& text : notices) {
    try {
      notice(text);
    } catch (...) {  // the pane is gone: the file still has the record of the trouble
    }
  }
  lock.lock();
  delivering_ = false;
  settled_.notify_all();
}

void FileLogger::Writer::keep_back(std::deque<Record> unwritten, std::size_t lost) {
  // Kept records go before those that came while the writer wrote.
  waiting_.insert(waiting_.begin(), std::make_move_iterator(unwritten.begin()),
                  std::make_move_iterator(unwritten.end()));
  lost_ += lost;
  drop_oldest();
}

void FileLogger::Writer::drop_oldest() {
  while (waiting_.size() > options_.max_waiting) {
    waiting_.pop_front();
    ++lost_;
    ++lost_since_trouble_;
  }
}

FileLogger::Writer::Outcome FileLogger::Writer::write_batch(const std::deque<Record>& batch,
                                                            std::size_t lost) {
  Outcome outcome;
  outcome.lost_written = lost == 0;
  bool rotation_failed = false;
  for (const Record& record : batch) {
    // A rename that failed is not tried again for every record of the batch.
    if (record.time >= rotate_at_ && !rotation_failed) {
      rotate(record.time);
      rotation_failed = rotation_problem_.has_value();
    }
    const std::tm local = clock_.local_time(record.time);
    if (!outcome.lost_written) {
      if (!write_record(format_record(local, LogLevel::error, lost_record_text(lost), {}, options_.plain), outcome))
        return outcome;
      outcome.lost_written = true;
    }
    if (!write_record(format_record(local, record.level, record.message, record.description, options_.plain),
                      outcome))
      return outcome;
    ++outcome.written;
  }
  return outcome;
}

bool FileLogger::Writer::write_record(const std::string& text, Outcome& outcome) {
  if (!file_) {
    try {
      open_log();
    } catch (const LogFileError& e) {
      outcome.problem = e.what();
      report(e.what());
      return false;
    }
  }
  const std::error_code error = options_.ops.write(file_.get(), text);
  if (!error) return true;
  // The stream is unbuffered, so closing it writes nothing more; the next attempt reopens it.
  file_.reset();
  outcome.problem =
      "Cannot write to the log file " + path_text(file_path()) + ": " + error.message();
  report(*outcome.problem);
  return false;
}

void FileLogger::Writer::open_log() {
  fs::path path = file_path();
  bool torn = ends_mid_line(options_.ops, path);
  struct Opened {
    FilePtr file;
    std::error_code error;
  };
  Opened opened = util::retry_while_busy(
      [&] {
        Opened attempt;
        attempt.file = options_.ops.open(path, LogFileMode::append, attempt.error);
        return attempt;
      },
      [&](const Opened& attempt) { return !attempt.file && busy(attempt.error); },
      options_.busy_pauses);
  if (!opened.file)
    throw LogFileError("Cannot open the log file " + path_text(path) + ": " +
                       (opened.error ? opened.error.message() : "unknown cause"));
  if (torn) options_.ops.write(opened.file.get(), LOG_LINE_END);
  file_ = std::move(opened.file);
}

void FileLogger::Writer::start_day(LogClock::time_point moment) {
  day_ = clock_.local_time(moment);
  rotate_at_ = clock_.next_local_midnight(moment);
}

// Moves the finished day's file to its backup and starts a new, empty file. When the move fails
// (the file held open by another program, a full disk), logging goes on in the same file and
// the next batch tries again, so nothing is lost and the backup still gets the ended day's date.
void FileLogger::Writer::rotate(LogClock::time_point now) {
  file_.reset();
  fs::path backup = folder_ / (options_.file_name + "." + format_log_date(day_));
  if (!move_to_backup(backup)) return;
  rotation_problem_.reset();
  start_day(now);
  prune_backups();
}

bool FileLogger::Writer::move_to_backup(const fs::path& backup) {
  std::error_code ec;
  fs::path path = file_path();
  if (!fs::exists(path, ec)) return !ec;  // removed by hand: nothing to keep
  if (fs::exists(backup, ec)) return append_to_backup(backup);
  ec = util::retry_while_busy([&] { return options_.ops.rename(path, backup); },
                              [&](const std::error_code& attempt) { return busy(attempt); },
                              options_.busy_pauses);
  if (ec) {
    rotation_problem_ = "Cannot rename the log file " + path_text(path) + " to " +
                        path_text(backup) + ": " + ec.message();
    report(*rotation_problem_);
  }
  return !ec;
}

// A backup with the same date already exists (the clock was set back, or another copy of the
// program rotated first): the finished file is appended to it, so both keep their lines.
bool FileLogger::Writer::append_to_backup(const fs::path& backup) {
  fs::path path = file_path();
  std::error_code ec;
  auto original_size = fs::file_size(backup, ec);
  if (ec) {
    rotation_problem_ =
        "Cannot read the size of the log backup " + path_text(backup) + ": " + ec.message();
    report(*rotation_problem_);
    return false;
  }
  auto fail = [&](std::string problem) {
    std::error_code ignored;
    fs::resize_file(backup, original_size, ignored);  // take back a partial copy
    rotation_problem_ = std::move(problem);
    report(*rotation_problem_);
    return false;
  };
  {
    std::error_code source_error;
    std::error_code target_error;
    FilePtr source = options_.ops.open(path, LogFileMode::read, source_error);
    FilePtr target = options_.ops.open(backup, LogFileMode::append, target_error);
    if (!source || !target)
      return fail("Cannot open the log file " + path_text(path) + " or its backup " +
                  path_text(backup) + ": " +
                  (source_error ? source_error : target_error).message());
    std::vector<char> buffer(1 << 16);
    while (std::size_t n = std::fread(buffer.data(), 1, buffer.size(), source.get())) {
      if (auto error = options_.ops.write(target.get(), std::string_view(buffer.data(), n)))
        return fail("Cannot append the log file to its backup " + path_text(backup) + ": " +
                    error.message());
    }
    if (std::ferror(source.get()))
      return fail("Cannot read the log file " + path_text(path) + " to append it to " +
                  path_text(backup));
  }
  fs::remove(path, ec);
  if (ec)
    return fail("Cannot remove the log file " + path_text(path) + " after copying it to " +
                path_text(backup) + ": " + ec.message());
  return true;
}

void FileLogger::Writer::prune_backups() {
  std::vector<std::string> names;
  std::error_code ec;
  for (fs::directory_iterator it(folder_, ec), end; !ec && it != end; it.increment(ec)) {
    std::string name = path_text(it->path().filename());
    if (is_backup_name(name, options_.file_name)) names.push_back(std::move(name));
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

// The logger cannot log its own trouble into its file; it keeps the latest description and
// tells standard error once per new problem (the operator hears of it through the notice).
void FileLogger::Writer::report(std::string problem) {
  std::lock_guard lock(queue_mutex_);
  if (problem == last_error_) return;
  last_error_ = std::move(problem);
  std::cerr << "varnock: " << last_error_ << '\n';
}

FileLogger::FileLogger(fs::path folder, LogClock clock, FileLoggerOptions options)
    : folder_(std::move(folder)),
      file_name_(options.file_name),
      drain_limit_(options.drain_limit),
      writer_(std::make_shared<Writer>(folder_, std::move(clock), std::move(options))),
      thread_([writer = writer_] { writer->run(); }) {}

FileLogger::~FileLogger() {
  // A writer stuck in the system past the limit keeps its own share of the state and is left.
  if (writer_->stop(drain_limit_))
    thread_.join();
  else
    thread_.detach();
}

void FileLogger::open() {
  writer_->open();
}

bool FileLogger::has_output() const {
  return writer_->has_output();
}

bool FileLogger::log(LogLevel level, std::string_view message,
                     std::string_view description) noexcept {
  return writer_->queue(level, message, description);
}

bool FileLogger::flush(std::chrono::milliseconds limit) {
  return writer_->flush(limit);
}

void FileLogger::set_notice(Notice notice) {
  writer_->set_notice(std::move(notice));
}

std::string FileLogger::last_error() const {
  return writer_->last_error();
}

}  // namespace varnock::shell
