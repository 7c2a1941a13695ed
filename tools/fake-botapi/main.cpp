// varnock_fake_botapi: a local stand-in for the Telegram Bot API on 127.0.0.1. It answers
// sendMessage, sendDocument and sendPhoto as the real server does, prints every message and file
// it accepts, shows them on a page at "/" (pictures among them; JSON at "/messages", files at
// "/files/<n>") and can append them to a file. Nothing leaves the machine, and the
// bot token in a request's path is never printed or stored.
//
//   varnock_fake_botapi [--port N] [--port-file FILE] [--log FILE]
#include <httplib.h>
#include <pthread.h>
#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <exception>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <string_view>
#include <thread>

#include "tools/fake-botapi/bot_request.h"
#include "tools/fake-botapi/message_board.h"
#include "tools/fake-botapi/web_page.h"

namespace varnock::tools {
namespace {

struct Options {
  int port = 0;  // 0: any free port
  std::filesystem::path port_file;
  std::filesystem::path log_file;
};

constexpr std::string_view USAGE =
    "usage: varnock_fake_botapi [--port N] [--port-file FILE] [--log FILE]\n"
    "  --port N          listen on 127.0.0.1:N (default: a free port)\n"
    "  --port-file FILE  write the port there once listening\n"
    "  --log FILE        append every accepted message to FILE, one JSON object a line\n";

std::optional<Options> parse_options(int argc, char** argv) {
  Options options;
  for (int i = 1; i < argc; ++i) {
    const std::string_view arg = argv[i];
    if (i + 1 >= argc) return std::nullopt;  // every option takes a value
    const std::string value = argv[++i];
    if (arg == "--port") {
      if (value.empty() || value.size() > 5 ||
          value.find_first_not_of("0123456789") != std::string::npos) {
        return std::nullopt;
      }
      options.port = std::stoi(value);
      if (options.port > 65535) return std::nullopt;
    } else if (arg == "--port-file") {
      options.port_file = value;
    } else if (arg == "--log") {
      options.log_file = value;
    } else {
      return std::nullopt;
    }
  }
  return options;
}

// Written whole through a rename, so a script waiting for the file never reads half of it.
void write_port_file(const std::filesystem::path& path, int port) {
  const std::filesystem::path temporary = path.string() + ".tmp";
  {
    std::ofstream out(temporary, std::ios::trunc);
    out << port << '\n';
    if (!out.flush()) throw std::runtime_error("cannot write " + temporary.string());
  }
  std::filesystem::rename(temporary, path);
}

Fields query_fields(const httplib::Request& req) {
  Fields fields;
  for (const auto& [name, value] : req.params) fields.emplace_back(name, value);
  return fields;
}

// RFC 5987: every byte but letters, digits and "-._~" as %XX.
std::string percent_encoded(std::string_view text) {
  static constexpr char HEX[] = "0123456789ABCDEF";
  std::string out;
  for (const unsigned char c : text) {
    if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' ||
        c == '.' || c == '_' || c == '~') {
      out += static_cast<char>(c);
    } else {
      out += '%';
      out += HEX[c >> 4];
      out += HEX[c & 0xF];
    }
  }
  return out;
}

void answer(httplib::Response& res, int status, std::string body) {
  res.status = status;
  res.set_content(std::move(body), "application/json");
}

// A multipart form's fields and its file part ("document" or "photo"), if any.
struct Multipart {
  Fields fields;
  std::optional<httplib::MultipartFormData> document;
  std::optional<httplib::MultipartFormData> photo;
};

void handle_photo(MessageBoard& board, const Fields& fields,
                  const std::optional<httplib::MultipartFormData>& photo, httplib::Response& res) {
  if (const auto refusal = check_send_photo(fields, photo ? &photo->content : nullptr)) {
    std::fprintf(stderr, "refused a photo: %s\n", refusal->description.c_str());
    answer(res, refusal->error_code, refusal_body(*refusal));
    return;
  }
  const ReceivedMessage message =
      board.add_file(field(fields, "chat_id").value_or(""), field(fields, "caption").value_or(""),
                     photo->filename, photo->content, true);
  answer(res, 200,
         ok_body({{"message_id", message.number},
                  {"date", static_cast<long long>(std::time(nullptr))},
                  {"chat", {{"id", message.chat_id}, {"type", "private"}}},
                  {"photo", nlohmann::ordered_json::array({{{"file_size", message.file.size()}}})},
                  {"caption", message.text}}));
}

void handle_document(MessageBoard& board, const Fields& fields,
                     const std::optional<httplib::MultipartFormData>& document,
                     httplib::Response& res) {
  if (const auto refusal = check_send_document(fields, document.has_value(),
                                               document ? document->content.size() : 0)) {
    std::fprintf(stderr, "refused a file: %s\n", refusal->description.c_str());
    answer(res, refusal->error_code, refusal_body(*refusal));
    return;
  }
  const ReceivedMessage message =
      board.add_file(field(fields, "chat_id").value_or(""), field(fields, "caption").value_or(""),
                     document->filename, document->content);
  answer(
      res, 200,
      ok_body({{"message_id", message.number},
               {"date", static_cast<long long>(std::time(nullptr))},
               {"chat", {{"id", message.chat_id}, {"type", "private"}}},
               {"document", {{"file_name", message.file_name}, {"file_size", message.file.size()}}},
               {"caption", message.text}}));
}

void handle_call(MessageBoard& board, const httplib::Request& req, httplib::Response& res,
                 std::string_view body, const Multipart& form = {}) {
  const auto method = bot_method(req.path);
  if (!method) {
    answer(res, 404, refusal_body({404, "Not Found"}));
    return;
  }
  Fields fields = call_fields(req.get_header_value("Content-Type"), body, query_fields(req));
  fields.insert(fields.end(), form.fields.begin(), form.fields.end());
  if (*method == "sendDocument") {
    handle_document(board, fields, form.document, res);
    return;
  }
  if (*method == "sendPhoto") {
    handle_photo(board, fields, form.photo, res);
    return;
  }
  if (*method == "getMe") {
    answer(res, 200, ok_body({{"id", 1}, {"is_bot", true}, {"first_name", "Varnock stand-in"}}));
    return;
  }
  if (*method != "sendMessage") {
    answer(res, 404, refusal_body({404, "Not Found: method not found"}));
    return;
  }
  if (const auto refusal = check_send_message(fields)) {
    std::fprintf(stderr, "refused a message: %s\n", refusal->description.c_str());
    answer(res, refusal->error_code, refusal_body(*refusal));
    return;
  }
  const ReceivedMessage message =
      board.add(field(fields, "chat_id").value_or(""), field(fields, "text").value_or(""));
  answer(res, 200,
         ok_body({{"message_id", message.number},
                  {"date", static_cast<long long>(std::time(nullptr))},
                  {"chat", {{"id", message.chat_id}, {"type", "private"}}},
                  {"text", message.text}}));
}

int run(const Options& options) {
  MessageBoard board(stdout, options.log_file);
  httplib::Server server;
  server.set_keep_alive_max_count(1000);
  // Bodies are read here rather than by the server's own form parser, which refuses long
  // form bodies (a full chunk of Thai text is about 35 kB once form-encoded).
  server.Post(".*", [&board](const httplib::Request& req, httplib::Response& res,
                             const httplib::ContentReader& reader) {
    if (req.is_multipart_form_data()) {
      std::vector<httplib::MultipartFormData> parts;
      reader(
          [&parts](const httplib::MultipartFormData& part) {
            parts.push_back(part);
            return true;
          },
          [&parts](const char* data, std::size_t length) {
            parts.back().content.append(data, length);
            return true;
          });
      Multipart form;
      for (auto& part : parts) {
        if (part.name == "document" && !form.document) {
          form.document = std::move(part);
        } else if (part.name == "photo" && !form.photo) {
          form.photo = std::move(part);
        } else {
          form.fields.emplace_back(part.name, std::move(part.content));
        }
      }
      handle_call(board, req, res, {}, form);
      return;
    }
    std::string body;
    reader([&body](const char* data, std::size_t length) {
      body.append(data, length);
      return true;
    });
    handle_call(board, req, res, body);
  });
  server.Get("/", [&board](const httplib::Request&, httplib::Response& res) {
    res.set_content(render_page(board.messages()), "text/html; charset=utf-8");
  });
  server.Get("/messages", [&board](const httplib::Request&, httplib::Response& res) {
    res.set_content(render_json(board.messages()), "application/json");
  });
  server.Get(R"(/files/(\d{1,9}))", [&board](const httplib::Request& req, httplib::Response& res) {
    const auto message = board.message(std::stoi(req.matches[1]));
    if (!message || !message->is_file) {
      res.status = 404;
      return;
    }
    if (message->is_photo) {  // shown in the page itself
      res.set_content(message->file, "image/png");
      return;
    }
    res.set_header("Content-Disposition",
                   "attachment; filename*=UTF-8''" + percent_encoded(message->file_name));
    res.set_content(message->file,
                    "application/vnd.openxmlformats-officedocument.spreadsheetml.sheet");
  });
  server.Get(".*", [&board](const httplib::Request& req, httplib::Response& res) {
    handle_call(board, req, res, {});
  });

  const int port = options.port == 0 ? server.bind_to_any_port("127.0.0.1")
                   : server.bind_to_port("127.0.0.1", options.port) ? options.port
                                                                    : -1;
  if (port <= 0) {
    std::fprintf(stderr, "varnock_fake_botapi: cannot listen on 127.0.0.1:%d\n", options.port);
    return EXIT_FAILURE;
  }

  // SIGINT and SIGTERM are taken by this thread alone (sigwait) and stop the server.
  sigset_t stop_signals;
  sigemptyset(&stop_signals);
  sigaddset(&stop_signals, SIGINT);
  sigaddset(&stop_signals, SIGTERM);
  pthread_sigmask(SIG_BLOCK, &stop_signals, nullptr);

  std::thread listener([&server] {
    server.listen_after_bind();
    // Listening ended on its own: wake the waiting main thread.
    kill(getpid(), SIGTERM);
  });
  for (int i = 0; i < 1000 && !server.is_running(); ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  if (!server.is_running()) {
    server.stop();
    listener.join();
    std::fprintf(stderr, "varnock_fake_botapi: the server did not start\n");
    return EXIT_FAILURE;
  }
  std::printf(
      "Bot API stand-in listening on http://127.0.0.1:%d (messages at http://127.0.0.1:%d/)\n",
      port, port);
  std::fflush(stdout);
  if (!options.port_file.empty()) write_port_file(options.port_file, port);

  int signal_number = 0;
  sigwait(&stop_signals, &signal_number);
  server.stop();
  listener.join();
  std::printf("Bot API stand-in stopped after %zu messages\n", board.messages().size());
  return EXIT_SUCCESS;
}

}  // namespace
}  // namespace varnock::tools

int main(int argc, char** argv) {
  const auto options = varnock::tools::parse_options(argc, argv);
  if (!options) {
    std::fputs(varnock::tools::USAGE.data(), stderr);
    return 2;
  }
  try {
    return varnock::tools::run(*options);
  } catch (const std::exception& failure) {
    std::fprintf(stderr, "varnock_fake_botapi: %s\n", failure.what());
    return EXIT_FAILURE;
  }
}
