#include "jobs/xlsx/workbook_file.h"

#include <random>
#include <stdexcept>
#include <system_error>

namespace varnock::jobs {
namespace {

std::string random_part() {
  static constexpr char HEX[] = "0123456789abcdef";
  std::random_device device;
  std::string out;
  for (int i = 0; i < 16; ++i) out += HEX[device() & 0xF];
  return out;
}

bool is_workbook_file_name(const std::string& name) {
  return name.size() > WORKBOOK_FILE_PREFIX.size() + WORKBOOK_FILE_SUFFIX.size() &&
         name.starts_with(WORKBOOK_FILE_PREFIX) && name.ends_with(WORKBOOK_FILE_SUFFIX);
}

std::filesystem::path new_file_name(const std::filesystem::path& folder) {
  return folder /
         (std::string(WORKBOOK_FILE_PREFIX) + random_part() + std::string(WORKBOOK_FILE_SUFFIX));
}

std::runtime_error no_free_name(const std::filesystem::path& folder) {
  return std::runtime_error("no free temporary file name in " +
                            workbook_file_detail::path_text(folder));
}

constexpr int NAME_ATTEMPTS = 16;

}  // namespace

WorkbookFile::WorkbookFile(const std::filesystem::path& folder) {
  for (int attempt = 0; attempt < NAME_ATTEMPTS && !created_; ++attempt) {
    path_ = new_file_name(folder);
    if (const auto handle = workbook_file_detail::create_exclusive(path_)) {
      handle_ = *handle;
      created_ = true;
    }
  }
  if (!created_) throw no_free_name(folder);
}

WorkbookFile::~WorkbookFile() {
  if (created_) workbook_file_detail::release_and_remove(handle_, path_);
}

std::string WorkbookFile::utf8_path() const {
  return workbook_file_detail::path_text(path_);
}

std::uint64_t WorkbookFile::open_for_reading() {
  return workbook_file_detail::open_for_reading(handle_, path_);
}

std::size_t WorkbookFile::read_at(std::uint64_t offset, char* buffer, std::size_t n) const {
  return workbook_file_detail::read_at(handle_, offset, buffer, n);
}

ScratchFile::ScratchFile(const std::filesystem::path& folder) {
  for (int attempt = 0; attempt < NAME_ATTEMPTS && handle_ == WorkbookFile::NO_HANDLE; ++attempt) {
    path_ = new_file_name(folder);
    if (const auto handle = workbook_file_detail::create_scratch(path_)) handle_ = *handle;
  }
  if (handle_ == WorkbookFile::NO_HANDLE) throw no_free_name(folder);
}

ScratchFile::~ScratchFile() {
  workbook_file_detail::close_handle(handle_);
}

void ScratchFile::append(const char* data, std::size_t n) {
  workbook_file_detail::write_at(handle_, size_, data, n, path_);
  size_ += n;
}

std::size_t ScratchFile::read_at(std::uint64_t offset, char* buffer, std::size_t n) const {
  return workbook_file_detail::read_at(handle_, offset, buffer, n);
}

void remove_stale_workbook_files(const std::filesystem::path& folder) noexcept {
  std::error_code error;
  std::filesystem::directory_iterator it(folder, error);
  for (; !error && it != std::filesystem::directory_iterator(); it.increment(error)) {
    std::error_code ignored;
    if (!it->is_regular_file(ignored)) continue;
    if (!is_workbook_file_name(it->path().filename().string())) continue;
    workbook_file_detail::remove_if_unused(it->path());
  }
}

}  // namespace varnock::jobs
