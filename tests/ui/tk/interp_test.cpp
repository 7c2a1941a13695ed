// The interpreter's owner: errors, callbacks, variables, timers, bindings, the UI-thread rule.
#include "ui/tk/interp.h"

#include <gtest/gtest.h>

#include <iostream>
#include <stdexcept>
#include <string>
#include <string_view>
#include <thread>
#include <type_traits>
#include <vector>

#include "tests/support/tk_harness.h"

namespace varnock::ui::tk {
namespace {

using test::TkHarness;

// Only literals are script text; a runtime string cannot become one.
static_assert(std::is_constructible_v<Script, const char (&)[5]>);
static_assert(!std::is_constructible_v<Script, const char*>);
static_assert(!std::is_constructible_v<Script, std::string>);

class InterpTest : public ::testing::Test {
 protected:
  // Runs `words` and gives back the TclError's message (empty when none was thrown).
  template <class... A>
  std::string error_of(const A&... words) {
    try {
      in.call(words...);
    } catch (const TclError& e) {
      return e.what();
    }
    return {};
  }

  TkHarness tk;
  Interp& in = tk.interp();
};

TEST_F(InterpTest, TclErrorsCarryTheInterpretersMessage) {
  EXPECT_EQ(error_of("no_such_command", "x"), "invalid command name \"no_such_command\"");
  EXPECT_EQ(error_of("expr", "1/0"), "divide by zero");
  EXPECT_EQ(error_of("error", "ผิดพลาด 📊"), "ผิดพลาด 📊");
  EXPECT_EQ(error_of("winfo", "width", ".nowhere"), "bad window path name \".nowhere\"");
  EXPECT_THROW(in.eval("set"), TclError);
  EXPECT_THROW(in.get_var("never_set"), TclError);
  // The interpreter goes on as before.
  EXPECT_EQ(in.call("expr", "6*7"), "42");
  EXPECT_EQ(in.eval("string repeat ab 2"), "abab");
  EXPECT_EQ(in.eval("string toupper {x📊 ที่}"), "X📊 ที่");
}

TEST_F(InterpTest, NumbersFlagsAndListsGoAsSingleWords) {
  in.call("ttk::button", ".b", "-width", 5.5);  // accepted by ttk as given, not rounded
  EXPECT_EQ(in.call(".b", "cget", "-width"), "5.5");
  EXPECT_EQ(in.call("list", -3, 18446744073709551615ull, true, false),
            "-3 18446744073709551615 1 0");
  EXPECT_EQ(in.call("llength", std::vector<std::string>{"a b", "{", "📊"}), "3");
  EXPECT_EQ(in.call_list("lindex", make_list(make_list("x y", 1), "z"), 0),
            (std::vector<std::string>{"x y", "1"}));
}

TEST_F(InterpTest, CallbacksGetTheirArgumentsAndGiveTheirResult) {
  std::vector<std::string> seen;
  const std::string name = in.command([&](const Args& args) {
    seen = args;
    return "ผล " + std::to_string(args.size());
  });
  EXPECT_EQ(in.call(name, "รายงาน 📊", "[exec x] {", ""), "ผล 3");
  EXPECT_EQ(seen, (std::vector<std::string>{"รายงาน 📊", "[exec x] {", ""}));

  int clicks = 0;
  in.call("ttk::button", ".b", "-text", "▶️TG", "-command", in.command([&] { ++clicks; }));
  in.call(".b", "invoke");
  in.call(".b", "invoke");
  EXPECT_EQ(clicks, 2);
}

TEST_F(InterpTest, CallbackExceptionsBecomeTclErrors) {
  const std::string fails = in.command([]() -> std::string { throw std::runtime_error("พัง"); });
  const std::string throws_int = in.command([] { throw 42; });
  EXPECT_EQ(error_of(fails), "พัง");
  EXPECT_EQ(error_of(throws_int), "unknown C++ exception in a callback");

  // Through a widget and through Tcl's own catch.
  in.call("ttk::button", ".b", "-command", fails);
  EXPECT_EQ(error_of(".b", "invoke"), "พัง");
  in.command("::fails", []() -> std::string { throw std::logic_error("boom"); });
  EXPECT_EQ(in.eval("list [catch ::fails message] $message"), "1 boom");
  EXPECT_EQ(in.call("expr", "1+1"), "2");
}

TEST_F(InterpTest, ACommandMayDeleteItselfWhileRunning) {
  std::string name;
  int runs = 0;
  name = in.command([&] {
    in.delete_command(name);
    std::string local(1000, 'x');  // uses the closure's state after the deletion
    runs += static_cast<int>(local.size() / 1000);
  });
  in.call(name);
  EXPECT_EQ(runs, 1);
  EXPECT_EQ(in.call("info", "commands", name), "");
}

TEST_F(InterpTest, VariablesAsTextAndAsCheckButtonFlags) {
  in.set_var("::name", "หน่วยงาน 📊");
  EXPECT_EQ(in.get_var("::name"), "หน่วยงาน 📊");

  in.set_bool("::enabled", false);
  in.call("ttk::checkbutton", ".c", "-variable", "::enabled");
  EXPECT_FALSE(in.get_bool("::enabled"));
  in.call(".c", "invoke");
  EXPECT_TRUE(in.get_bool("::enabled"));
  in.call(".c", "invoke");
  EXPECT_FALSE(in.get_bool("::enabled"));

  in.set_var("::enabled", "maybe");
  EXPECT_THROW(in.get_bool("::enabled"), TclError);
  in.unset_var("::enabled");
  EXPECT_EQ(in.call("info", "exists", "::enabled"), "0");
}

TEST_F(InterpTest, AfterRunsOnceAndCanBeCancelled) {
  int fired = 0;
  int cancelled = 0;
  in.after(1, [&] { ++fired; });
  const std::string id = in.after(1, [&] { ++cancelled; });
  in.after_cancel(id);
  ASSERT_TRUE(tk.run_until([&] { return fired == 1; }));
  in.after(20, [] {});
  EXPECT_TRUE(tk.run_until([&] { return in.call("after", "info").empty(); }));
  EXPECT_EQ(fired, 1);
  EXPECT_EQ(cancelled, 0);
  EXPECT_EQ(in.call("info", "commands", "::varnock_after*"), "");  // one-shot commands are gone
  in.after_cancel(id);                                             // already gone: nothing happens
}

TEST_F(InterpTest, BindingsGetEventFieldsAndCanStopTheEvent) {
  in.call("ttk::entry", ".e");
  in.call("pack", ".e");
  in.call("focus", "-force", ".e");
  tk.update();

  std::vector<Args> keys;
  in.bind(".e", "<Key>",
          [&](const Args& args) {
            keys.push_back(args);
            return args[1] == "x" ? "break" : "";  // swallow x
          },
          {"%W", "%K"});
  for (const char* key : {"a", "x", "b"})
    in.call("event", "generate", ".e", "<KeyPress-" + std::string(key) + ">");
  EXPECT_EQ(keys, (std::vector<Args>{{".e", "a"}, {".e", "x"}, {".e", "b"}}));
  EXPECT_EQ(in.call(".e", "get"), "ab");

  // Binding again replaces the earlier callback and frees its command; "all" is application wide.
  const std::string commands_before = in.call("info", "commands", "::varnock_bind*");
  int second = 0;
  in.bind(".e", "<Key>", [&] { ++second; });
  EXPECT_EQ(in.call("info", "commands", "::varnock_bind*").size(), commands_before.size());
  int everywhere = 0;
  in.bind("all", "<Control-Shift-B>", [&] { ++everywhere; });
  in.call("event", "generate", ".e", "<Control-Shift-B>");
  EXPECT_EQ(everywhere, 1);
  in.unbind("all", "<Control-Shift-B>");
  in.call("event", "generate", ".e", "<Control-Shift-B>");
  EXPECT_EQ(everywhere, 1);
  EXPECT_EQ(in.call("bind", "all", "<Control-Shift-B>"), "");
  EXPECT_THROW(in.bind(".e", "<Key>", [] {}, {"%W; exec"}), std::invalid_argument);
}

// Tcl reads and writes outside text (files without -encoding, exec) in the system encoding: it must
// be the computer's own (cp874 on a Thai Windows PC), with its table found, not iso8859-1.
TEST_F(InterpTest, TheSystemEncodingIsTheComputers) {
  Tcl_DString name;
  Tcl_GetEncodingNameFromEnvironment(&name);
  const std::string computers = Tcl_DStringValue(&name);
  Tcl_DStringFree(&name);
  EXPECT_EQ(in.call("encoding", "system"), computers);

  struct Sample {
    std::string_view encoding;
    std::string_view text;
    std::string_view hex;
  };
  static constexpr Sample SAMPLES[] = {
      {"cp874", "ก ๙", "a120f9"},
      {"cp1252", "é €", "e92080"},
      {"utf-8", "ก", "e0b881"},
  };
  for (const Sample& sample : SAMPLES) {
    if (sample.encoding != computers) continue;
    EXPECT_EQ(in.call("binary", "encode", "hex", in.call_obj("encoding", "convertto", sample.text)),
              sample.hex)
        << sample.encoding;
  }
  std::cout << "system encoding: " << computers << "\n";
}

TEST_F(InterpTest, OnlyTheUiThreadMayUseTheInterpreter) {
  bool refused = false;
  std::thread other([&] {
    try {
      in.call("set", "x", "1");
    } catch (const std::logic_error&) {
      refused = true;
    }
  });
  other.join();
  EXPECT_TRUE(refused);
}

TEST_F(InterpTest, RunReturnsWhenTheRootWindowIsDestroyed) {
  in.after(10, [&] { in.call("destroy", "."); });
  in.run();
  EXPECT_FALSE(in.dispatcher().is_open());
}

}  // namespace
}  // namespace varnock::ui::tk
