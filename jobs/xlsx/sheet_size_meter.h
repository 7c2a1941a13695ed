// Tells, while a workbook's rows are written, whether the file will pass a size limit, so that a
// result too large to send stops early instead of filling the disk with the library's scratch
// copies (twice the sheets' XML) and a zip that is then refused.
//
// The sheets' XML shows nothing by its size alone: deflate shrinks it 5 to 50 times depending on
// the values. So once the XML passes the limit (before that the file cannot: deflate never grows
// it by more than a few bytes per block) the rows are deflated here as the library will deflate
// them (zlib, level 6, raw deflate of 32 KiB window, memory level 8), read back from the sheets'
// scratch files. The stream so far is a lower bound of what the zip's entry will hold; the file
// adds its other parts (theme, styles: several KiB zipped), more than the sheet's few hundred
// bytes of opening tags could save the deflater. Once the count passes the limit the file would.
#pragma once

#include <cstdint>
#include <cstdio>
#include <memory>
#include <vector>

namespace varnock::jobs {

class SheetSizeMeter {
 public:
  explicit SheetSizeMeter(std::uint64_t limit);  // 0: no limit
  ~SheetSizeMeter();
  SheetSizeMeter(const SheetSizeMeter&) = delete;
  SheetSizeMeter& operator=(const SheetSizeMeter&) = delete;

  // A sheet's scratch file, as soon as the library made it (nothing written yet); the sheet
  // before it is complete but for the row it still holds.
  void add_sheet(std::FILE* file);
  // Takes in what the library wrote since the last call, leaving each file where the library had
  // it. True once the file is sure to pass the limit (and from then on).
  bool over();

  std::uint64_t xml_bytes() const { return xml_bytes_; }
  std::uint64_t zipped_bytes() const;

 private:
  struct Sheet;
  struct Deflater;
  void read_new(Sheet& sheet, bool last);

  std::uint64_t limit_;
  std::vector<std::unique_ptr<Sheet>> sheets_;
  std::unique_ptr<Deflater> deflater_;  // from the moment the XML passes the limit
  std::uint64_t xml_bytes_ = 0;
  std::uint64_t zipped_done_ = 0;  // sheets deflated to their end
  bool over_ = false;
};

}  // namespace varnock::jobs
