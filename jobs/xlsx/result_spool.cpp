#include "jobs/xlsx/result_spool.h"

#include <algorithm>
#include <exception>
#include <stdexcept>
#include <system_error>

#include "jobs/xlsx/run_attachment.h"

namespace varnock::jobs {
namespace {

// Rows wait in memory up to this much before they go to the file.
constexpr std::size_t BUFFER_BYTES = 1 << 20;
// The library's sheet XML is about four times the spool (cell tags and references around each
// value; measured 4.1x on the benchmark's rows), held twice while the file is zipped. It grows no
// further once the zipped rows pass the file limit (SheetSizeMeter), which even rows as repetitive
// as a column of one code do not reach before 20 times the limit in XML.
constexpr std::uint64_t XML_PER_SPOOL_BYTE = 4;
constexpr std::uint64_t XML_PER_FILE_BYTE = 20;

void put_varint(std::string& out, std::uint64_t value) {
  while (value >= 0x80) {
    out += static_cast<char>((value & 0x7F) | 0x80);
    value >>= 7;
  }
  out += static_cast<char>(value);
}

// Reads the spool back in windows of BUFFER_BYTES.
class SpoolReader {
 public:
  explicit SpoolReader(const ScratchFile& file) : file_(file), window_(BUFFER_BYTES, '\0') {}

  std::uint64_t varint() {
    std::uint64_t value = 0;
    for (int shift = 0; shift < 64; shift += 7) {
      const auto byte = static_cast<unsigned char>(next_byte());
      value |= static_cast<std::uint64_t>(byte & 0x7F) << shift;
      if ((byte & 0x80) == 0) return value;
    }
    throw std::runtime_error("the result's scratch file is damaged");
  }

  // `n` bytes: in the window when they lie there whole, else gathered in `gathered`.
  std::string_view bytes(std::size_t n, std::string& gathered) {
    if (end_ - pos_ >= n) {
      const std::string_view view(window_.data() + pos_, n);
      pos_ += n;
      return view;
    }
    gathered.clear();
    while (gathered.size() < n) {
      if (pos_ == end_) fill();
      const std::size_t take = std::min(n - gathered.size(), end_ - pos_);
      gathered.append(window_.data() + pos_, take);
      pos_ += take;
    }
    return gathered;
  }

 private:
  char next_byte() {
    if (pos_ == end_) fill();
    return window_[pos_++];
  }
  void fill() {
    const std::size_t got = file_.read_at(offset_, window_.data(), window_.size());
    if (got == 0) throw std::runtime_error("the result's scratch file ended early");
    offset_ += got;
    pos_ = 0;
    end_ = got;
  }

  const ScratchFile& file_;
  std::string window_;
  std::uint64_t offset_ = 0;
  std::size_t pos_ = 0;
  std::size_t end_ = 0;
};

}  // namespace

std::optional<std::uint64_t> system_free_space(const std::filesystem::path& folder) {
  std::error_code error;
  const auto space = std::filesystem::space(folder, error);
  if (error) return std::nullopt;
  return space.available;
}

std::uint64_t workbook_room_needed(std::uint64_t spool_bytes, std::uint64_t max_file_bytes) {
  const std::uint64_t xml =
      std::min(spool_bytes * XML_PER_SPOOL_BYTE, max_file_bytes * XML_PER_FILE_BYTE);
  return 2 * xml + max_file_bytes;
}

ResultSpool::ResultSpool(const std::filesystem::path& folder, std::uint64_t max_file_bytes,
                         FreeSpaceProbe free_space)
    : folder_(folder),
      max_file_bytes_(max_file_bytes),
      free_space_(free_space ? std::move(free_space) : FreeSpaceProbe(system_free_space)),
      file_(folder) {
  buffer_.reserve(BUFFER_BYTES + 64);
}

void ResultSpool::begin(const std::vector<connectors::ResultColumn>& columns) {
  if (begun_) return;  // one result only
  begun_ = true;
  columns_ = columns;
}

void ResultSpool::row(const char* const* fields, const unsigned long* lengths) noexcept {
  if (!failure_.empty() || !begun_) return;
  try {
    for (std::size_t i = 0; i < columns_.size(); ++i) {
      if (fields[i] == nullptr) {
        buffer_ += '\0';
        continue;
      }
      put_varint(buffer_, static_cast<std::uint64_t>(lengths[i]) + 1);
      if (lengths[i] < BUFFER_BYTES) {
        buffer_.append(fields[i], lengths[i]);
        if (buffer_.size() >= BUFFER_BYTES) flush();
      } else {
        flush(lengths[i]);  // a long value goes to the file as it is, not through memory
        file_.append(fields[i], lengths[i]);
      }
    }
    ++rows_;
  } catch (const std::exception& failure) {
    fail(failure.what());
  } catch (...) {
    fail("the result's scratch file could not be written");
  }
}

void ResultSpool::flush(std::uint64_t adding) {
  if (bytes() + adding >= next_room_check_) check_room(adding);
  file_.append(buffer_.data(), buffer_.size());
  buffer_.clear();
}

// Past the memory buffer the result is a large one: before the spool grows to the next check
// (twice its size, at most ROOM_CHECK_STEP more), the disk must hold that growth and the workbook
// such a spool would need.
void ResultSpool::check_room(std::uint64_t adding) {
  const std::uint64_t now = bytes() + adding;
  const std::uint64_t next = now + std::min(std::max<std::uint64_t>(now, 1), ROOM_CHECK_STEP);
  const std::uint64_t needed = (next - file_.size()) + workbook_room_needed(next, max_file_bytes_);
  const auto free = free_space_(folder_);
  if (free && *free < needed) {
    throw std::runtime_error("พื้นที่ว่างบนดิสก์ของโฟลเดอร์โปรแกรมเหลือ " + megabytes_text(*free) +
                             " ไม่พอ: ผลลัพธ์นี้ต้องใช้ที่ชั่วคราวอย่างน้อย " + megabytes_text(needed) +
                             " ระหว่างเขียนไฟล์");
  }
  next_room_check_ = next;
}

void ResultSpool::fail(std::string reason) {
  failure_ = std::move(reason);
  buffer_.clear();
  buffer_.shrink_to_fit();
}

void ResultSpool::replay(RowSink& sink) {
  if (!failure_.empty()) throw std::runtime_error(failure_);
  if (!begun_) return;
  if (!buffer_.empty()) {
    file_.append(buffer_.data(), buffer_.size());
    buffer_.clear();
  }
  std::vector<std::string> names;
  for (const auto& column : columns_) names.push_back(column.name);
  sink.begin(names);

  SpoolReader reader(file_);
  std::vector<Value> values(columns_.size());
  std::string gathered;
  for (std::uint64_t r = 0; r < rows_; ++r) {
    for (std::size_t i = 0; i < columns_.size(); ++i) {
      const std::uint64_t size = reader.varint();
      if (size == 0) {
        values[i] = Null{};
        continue;
      }
      values[i] = columns_[i].convert(reader.bytes(static_cast<std::size_t>(size - 1), gathered));
    }
    if (!sink.row(values)) return;
  }
}

}  // namespace varnock::jobs
