/*
 * Packs whole lines into chunks until the next one would not fit, and cuts a line too long for one
 * chunk into pieces. Sizes are counted in code points while slices use byte offsets, which move
 * one code point at a time.
 */
#include <algorithm>

#include "connectors/telegram.h"
#include "util/text.h"
#include "util/utf8.h"

namespace varnock::connectors {
namespace {

// Cuts a line into pieces of exactly `limit` code points, the last one shorter.
void emit_pieces(std::string_view line, std::size_t limit, std::vector<std::string>& chunks) {
  std::size_t pos = 0;
  while (pos < line.size()) {
    const std::size_t start = pos;
    for (std::size_t n = 0; n < limit && pos < line.size(); ++n) util::next_code_point(line, pos);
    chunks.emplace_back(line.substr(start, pos - start));
  }
}

}  // namespace

std::vector<std::string> _split_for_telegram(std::string_view text, std::size_t limit) {
  if (text.empty()) return {std::string()};
  // A limit of 0 would never finish a piece.
  limit = std::max<std::size_t>(limit, 1);

  std::vector<std::string> chunks;
  std::string pending;
  // Tells a pending blank line from nothing pending, which an empty string alone could not do.
  bool pending_has_line = false;
  std::size_t size = 0;
  const auto emit_pending = [&] {
    if (pending_has_line) chunks.push_back(std::move(pending));
    pending.clear();
    pending_has_line = false;
    size = 0;
  };

  for (const std::string& line : util::split_lines(text)) {
    // The extra 1 pays for the newline: with a limit of 10, two lines of 4 need 5 + 5 and share a
    // chunk, and a third starts another.
    const std::size_t need = util::count_code_points(line) + 1;
    if (need > limit) {
      emit_pending();
      emit_pieces(line, limit, chunks);
      continue;
    }
    if (size + need > limit && pending_has_line) emit_pending();
    if (pending_has_line) pending += '\n';
    pending += line;
    pending_has_line = true;
    size += need;
  }
  emit_pending();
  return chunks;
}

}  // namespace varnock::connectors
