/*
 * Turns a list of received messages into text for two readers: an HTML page for a browser and a
 * JSON array for programs. Both functions work on the vector they are given and keep no state
 * between calls. Chat ids, texts and file names are escaped on their way into the page, while the
 * JSON library does its own quoting. Files and photos are linked as /files/ plus the message
 * number, so the server of the page has to answer that path too.
 */
#include "tools/fake-botapi/web_page.h"

#include <nlohmann/json.hpp>

#include "util/utf8.h"

namespace varnock::tools {

namespace {

// Going byte by byte suits UTF-8: the bytes of a multi-byte character are all 0x80 or above, so
// none is mistaken for one of these four ASCII characters. The text a<b becomes a&lt;b. The double
// quote matters for the alt attribute, which render_page writes between double quotes.
std::string escape_html(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (char c : text) {
    switch (c) {
      case '&':
        out += "&amp;";
        break;
      case '<':
        out += "&lt;";
        break;
      case '>':
        out += "&gt;";
        break;
      case '"':
        out += "&quot;";
        break;
      default:
        out += c;
    }
  }
  return out;
}

// Leaves the body and html elements open; render_page closes them after the last message.
constexpr std::string_view PAGE_HEAD = R"(<!doctype html>
<html lang="th"><head><meta charset="utf-8">
<meta http-equiv="refresh" content="3">
<title>Bot API stand-in · Varnock</title>
<style>
body{font-family:"Noto Sans Thai","Loma",sans-serif;background:#eef2f6;margin:0;padding:16px}
h1{font-size:18px;margin:0 0 12px}
a{font-weight:bold}
.msg{background:#fff;border-radius:8px;padding:10px 14px;margin:0 0 12px;box-shadow:0 1px 3px #0002}
.meta{color:#567;font-size:12px;margin-bottom:6px}
pre{white-space:pre-wrap;font-family:inherit;margin:0}
img{max-width:100%;border:1px solid #ccd;display:block;margin-bottom:6px}
</style></head><body>
)";

}  // namespace

std::string render_page(const std::vector<ReceivedMessage>& messages) {
  std::string page(PAGE_HEAD);
  page += "<h1>Bot API stand-in: " + std::to_string(messages.size()) +
          " messages received (newest first)</h1>\n";
  for (auto it = messages.rbegin(); it != messages.rend(); ++it) {
    // Tested before is_file, so a record with both flags set is shown as a picture and not as a
    // plain file link.
    if (it->is_photo) {
      const std::string link = "/files/" + std::to_string(it->number);
      page += "<div class=\"msg\"><div class=\"meta\">#" + std::to_string(it->number) + " · chat " +
              escape_html(it->chat_id) + " · " + escape_html(it->time) + " · photo, " +
              std::to_string(it->file.size()) + " bytes</div><a href=\"" + link + "\"><img src=\"" +
              link + "\" alt=\"" + escape_html(it->text) + "\"></a><pre>" + escape_html(it->text) +
              "</pre></div>\n";
      continue;
    }
    if (it->is_file) {
      const std::string link = "/files/" + std::to_string(it->number);
      page += "<div class=\"msg\"><div class=\"meta\">#" + std::to_string(it->number) + " · chat " +
              escape_html(it->chat_id) + " · " + escape_html(it->time) + " · file, " +
              std::to_string(it->file.size()) + " bytes</div><a href=\"" + link + "\">📎 " +
              escape_html(it->file_name) + "</a><pre>" + escape_html(it->text) + "</pre></div>\n";
      continue;
    }
    // The length shown counts code points, not bytes; a Thai letter takes three bytes in UTF-8 but
    // is one code point.
    page += "<div class=\"msg\"><div class=\"meta\">#" + std::to_string(it->number) + " · chat " +
            escape_html(it->chat_id) + " · " + escape_html(it->time) + " · " +
            std::to_string(util::count_code_points(it->text)) + " characters</div><pre>" +
            escape_html(it->text) + "</pre></div>\n";
  }
  page += "</body></html>\n";
  return page;
}

std::string render_json(const std::vector<ReceivedMessage>& messages) {
  // Created as an array explicitly, so an empty board gives [] and not null.
  nlohmann::ordered_json list = nlohmann::ordered_json::array();
  for (const ReceivedMessage& message : messages) {
    if (message.is_file) {
      list.push_back({{"n", message.number},
                      {"time", message.time},
                      {"chat_id", message.chat_id},
                      {"caption", message.text},
                      {"file_name", message.file_name},
                      {"file_size", message.file.size()},
                      {"photo", message.is_photo},
                      {"url", "/files/" + std::to_string(message.number)}});
      continue;
    }
    list.push_back({{"n", message.number},
                    {"time", message.time},
                    {"chat_id", message.chat_id},
                    {"text", message.text}});
  }
  // Non-ASCII text is written unescaped, and invalid UTF-8 becomes U+FFFD where the default
  // handler would throw.
  return list.dump(2, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
}

}  // namespace varnock::tools
