#include "jobs/xlsx/sheet_size_meter.h"

#include <zlib.h>

#include <array>
#include <stdexcept>

namespace varnock::jobs {
namespace {

constexpr std::size_t CHUNK = 1 << 16;
// minizip's settings for each entry of the library's zip.
constexpr int ZIP_LEVEL = Z_DEFAULT_COMPRESSION;
constexpr int ZIP_WINDOW_BITS = -MAX_WBITS;
constexpr int ZIP_MEMORY_LEVEL = 8;

}  // namespace

struct SheetSizeMeter::Sheet {
  std::FILE* file = nullptr;
  std::fpos_t start{};
  std::fpos_t read{};  // how far this meter has read
  bool finished = false;
};

struct SheetSizeMeter::Deflater {
  Deflater() {
    if (deflateInit2(&stream, ZIP_LEVEL, Z_DEFLATED, ZIP_WINDOW_BITS, ZIP_MEMORY_LEVEL,
                     Z_DEFAULT_STRATEGY) != Z_OK) {
      throw std::runtime_error("the Excel file's size could not be followed (zlib)");
    }
  }
  ~Deflater() { deflateEnd(&stream); }
  Deflater(const Deflater&) = delete;
  Deflater& operator=(const Deflater&) = delete;

  // Deflates `n` bytes (or ends the stream); the output is only counted.
  void take(const char* data, std::size_t n, int flush) {
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data));
    stream.avail_in = static_cast<uInt>(n);
    int result = Z_OK;
    do {
      stream.next_out = out.data();
      stream.avail_out = static_cast<uInt>(out.size());
      result = deflate(&stream, flush);
    } while (stream.avail_out == 0 || (flush == Z_FINISH && result == Z_OK));
  }
  // Ends this sheet's entry and gives its size; the stream starts again for the next sheet.
  std::uint64_t finish() {
    take(nullptr, 0, Z_FINISH);
    const std::uint64_t size = stream.total_out;
    deflateReset(&stream);
    return size;
  }

  z_stream stream{};
  std::array<Bytef, CHUNK> out{};
};

SheetSizeMeter::SheetSizeMeter(std::uint64_t limit) : limit_(limit) {}
SheetSizeMeter::~SheetSizeMeter() = default;

std::uint64_t SheetSizeMeter::zipped_bytes() const {
  return zipped_done_ + (deflater_ ? deflater_->stream.total_out : 0);
}

void SheetSizeMeter::add_sheet(std::FILE* file) {
  if (limit_ == 0 || file == nullptr) return;
  if (!sheets_.empty()) read_new(*sheets_.back(), true);
  auto sheet = std::make_unique<Sheet>();
  sheet->file = file;
  if (std::fgetpos(file, &sheet->start) != 0) return;
  sheet->read = sheet->start;
  sheets_.push_back(std::move(sheet));
}

// Reads a sheet's file from where this meter stopped to its end, then puts the file back where
// the library was (a positioning call also lets a stream switch between writing and reading).
void SheetSizeMeter::read_new(Sheet& sheet, bool last) {
  if (sheet.finished) return;
  std::fpos_t writer{};
  if (std::fgetpos(sheet.file, &writer) != 0 || std::fsetpos(sheet.file, &sheet.read) != 0) return;
  std::array<char, CHUNK> buffer{};
  std::size_t got = 0;
  while ((got = std::fread(buffer.data(), 1, buffer.size(), sheet.file)) > 0) {
    if (deflater_) {
      deflater_->take(buffer.data(), got, Z_NO_FLUSH);
    } else {
      xml_bytes_ += got;
    }
  }
  std::clearerr(sheet.file);
  std::fgetpos(sheet.file, &sheet.read);
  std::fsetpos(sheet.file, &writer);
  if (last && deflater_) {
    zipped_done_ += deflater_->finish();
    sheet.finished = true;
  }
}

bool SheetSizeMeter::over() {
  if (limit_ == 0 || over_ || sheets_.empty()) return over_;
  read_new(*sheets_.back(), false);
  if (!deflater_ && xml_bytes_ > limit_) {
    // From here the XML alone no longer tells: every sheet again from its start, deflated.
    deflater_ = std::make_unique<Deflater>();
    for (std::size_t i = 0; i < sheets_.size(); ++i) {
      Sheet& sheet = *sheets_[i];
      sheet.read = sheet.start;
      read_new(sheet, i + 1 < sheets_.size());
    }
  }
  over_ = zipped_bytes() > limit_;
  return over_;
}

}  // namespace varnock::jobs
