// Renders arbitrary templates over a few fixed rows holding every value kind. Rendering must never
// crash or throw, must give text for a non-empty result, and must keep valid UTF-8 valid.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <string_view>

#include "jobs/render_message.h"
#include "util/utf8.h"

namespace {

using namespace varnock;

// Aborting makes the fuzzer keep the input as a crash. Callers rely on this not returning: the
// entry point dereferences the rendered text right after checking it.
[[noreturn]] void fail(const char* what) {
  std::fprintf(stderr, "invariant broken: %s\n", what);
  std::abort();
}

// The rows share their column names but change the values beneath them: "note" is null, then text
// with a line break, then "{}". The numbers sit at the edges of their types, and "a.b" puts a dot
// inside a name. The first "raw" is given its length of 4 because it starts with a zero byte,
// which would otherwise end it at once.
Rows make_rows() {
  return Rows{
      Row{{"id", std::int64_t{7}},
          {"name", std::string("สมชาย 😀")},
          {"amount", Decimal{"-1234567.895"}},
          {"ratio", 0.125},
          {"d", Date{2024, 2, 29}},
          {"dt", DateTime{Date{1999, 12, 31}, 23, 59, 59, 999999}},
          {"t", Time{true, 838, 59, 59, 0}},
          {"raw", Bytes{std::string("\x00\xff'\"", 4)}},
          {"note", Null{}},
          {"big", std::numeric_limits<std::uint64_t>::max()},
          {"a.b", std::int64_t{1}}},
      Row{{"id", std::numeric_limits<std::int64_t>::min()},
          {"name", std::string("")},
          {"amount", Decimal{"0.00"}},
          {"ratio", -0.0},
          {"d", Date{1, 1, 1}},
          {"dt", DateTime{Date{9999, 12, 31}, 0, 0, 0, 0}},
          {"t", Time{false, 0, 0, 0, 1}},
          {"raw", Bytes{"text"}},
          {"note", std::string("a\nb")},
          {"big", std::uint64_t{0}},
          {"a.b", Null{}}},
      Row{{"id", std::int64_t{0}},
          {"name", std::string("x")},
          {"amount", Decimal{"99999999999999999999999999999999999.999999999999999999999999999999"}},
          {"ratio", 1e308},
          {"d", Date{2024, 2, 30}},  // no such day: patterns refuse it
          {"dt", DateTime{Date{2024, 1, 1}, 12, 0, 0, 0}},
          {"t", Time{true, 0, 30, 0, 0}},
          {"raw", Bytes{""}},
          {"note", std::string("{}")},
          {"big", std::uint64_t{1}},
          {"a.b", 5e-324}},
  };
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  // Built once and const, so each input meets the same rows.
  static const Rows rows = make_rows();
  const std::string_view tmpl(reinterpret_cast<const char*>(data), size);
  const auto text = jobs::_render_message(tmpl, rows);
  // Holds for an empty template too: what counts is that there are rows.
  if (!text) fail("rows gave no text");
  // Checked only for a valid template, since a broken one may carry its own bad bytes into the
  // output. The 0xff in "raw" must not get through as it is.
  if (util::is_valid_utf8(tmpl) && !util::is_valid_utf8(*text)) fail("output is not valid UTF-8");
  if (jobs::_render_message(tmpl, Rows{})) fail("no rows gave text");
  return 0;
}
