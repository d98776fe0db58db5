// What vornelnav reads from its command line.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "browser/window/nav_command_line.h"

namespace vornel::browser {
namespace {

using Action = NavCommandLine::Action;

// The table fixes the parser's rules: at most one address; "--" makes every later word an address;
// nothing from "--webEngineArgs" on is read; and a help or version word decides the action
// wherever it stands, even beside an unknown option or a second address. Only with neither word
// does an unknown option or a second address fail, with a message naming it.
TEST(NavCommandLine, ReadsOneAddressAndTheStandAloneOptions) {
  const struct {
    std::vector<std::string> arguments;
    Action action;
    std::string address;
    std::string error;
  } cases[] = {
      {{"vornelnav"}, Action::OpenWindow, "", ""},
      {{"vornelnav", "http://127.0.0.1:8080/"}, Action::OpenWindow, "http://127.0.0.1:8080/", ""},
      {{"vornelnav", "example.com"}, Action::OpenWindow, "example.com", ""},
      {{"vornelnav", "--", "-page.html"}, Action::OpenWindow, "-page.html", ""},
      {{"vornelnav", "-"}, Action::OpenWindow, "-", ""},
      // The engine's own switches are not ours.
      {{"vornelnav", "a.html", "--webEngineArgs", "--lang=en", "b"},
       Action::OpenWindow,
       "a.html",
       ""},
      {{"vornelnav", "--help"}, Action::ShowHelp, "", ""},
      {{"vornelnav", "-h"}, Action::ShowHelp, "", ""},
      {{"vornelnav", "--frob", "--help"}, Action::ShowHelp, "", ""},
      {{"vornelnav", "a", "--version", "b"}, Action::ShowVersion, "", ""},
      {{"vornelnav", "--", "--help"}, Action::OpenWindow, "--help", ""},
      {{"vornelnav", "--frob"}, Action::Fail, "", "不明なオプションです: --frob"},
      {{"vornelnav", "a", "b"}, Action::Fail, "", "開くページは一つだけ指定できます: b"},
  };
  for (const auto& c : cases) {
    const NavCommandLine read = ParseNavCommandLine(c.arguments);
    // Failures are labelled with the first word after the program name, or "(none)" when there is
    // only the name.
    const std::string shown = c.arguments.size() > 1 ? c.arguments[1] : "(none)";
    EXPECT_EQ(read.action, c.action) << shown;
    EXPECT_EQ(read.address, c.address) << shown;
    EXPECT_EQ(read.error, c.error) << shown;
  }
}

TEST(NavCommandLine, HelpNamesEveryOption) {
  const std::string help = NavHelpText();
  for (const char* option : {"--help", "-h", "--version", "--"}) {
    EXPECT_NE(help.find(option), std::string::npos) << option;
  }
  // The help ends with a newline, so printing it leaves the terminal on a fresh line.
  EXPECT_EQ(help.back(), '\n');
}

}  // namespace
}  // namespace vornel::browser
