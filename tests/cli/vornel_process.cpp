/*
 * Starts the vornel binary in a forked child whose standard streams are tied to files in a
 * temporary folder, then waits for it and reads those files back into a VornelOutcome.
 * RunVornelBinary writes the input file and forks. ExecChild, which runs only in the child,
 * redirects the streams, changes directory, builds an environment with one locale setting,
 * optionally switches user and calls execve. The child reports its own setup failures as exit
 * codes: 126 for a stream or the directory, 125 for the user switch and 127 for execve.
 */
#include "tests/cli/vornel_process.h"

#include <fcntl.h>
#include <grp.h>
#include <sys/wait.h>
#include <unistd.h>

#include <locale.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string_view>

#include "tests/support/temporary_folder.h"

extern char** environ;

namespace vornel::test_support {

namespace {

// Matches every locale variable, LC_ALL included, so the child's locale comes only from the LC_ALL
// entry that is added later.
bool IsLocaleVariable(std::string_view entry) {
  return entry.starts_with("LC_") || entry.starts_with("LANG=") || entry.starts_with("LANGUAGE=");
}

[[noreturn]] void ExecChild(const std::vector<std::string>& arguments, const VornelRun& run,
                            const std::filesystem::path& in, const std::filesystem::path& out,
                            const std::filesystem::path& err) {
  // Creates files with mode 0644, moves the descriptor onto the target stream and closes the spare
  // descriptor.
  const auto redirect = [](const std::filesystem::path& file, int flags, int target) {
    const int fd = ::open(file.c_str(), flags, 0644);
    if (fd < 0 || ::dup2(fd, target) < 0) ::_exit(126);
    ::close(fd);
  };
  redirect(in, O_RDONLY, STDIN_FILENO);
  redirect(run.standardOutputFile.value_or(out), O_WRONLY | O_CREAT | O_TRUNC, STDOUT_FILENO);
  redirect(err, O_WRONLY | O_CREAT | O_TRUNC, STDERR_FILENO);
  // Runs after the redirects, so relative stream paths resolve against the parent's directory.
  if (::chdir(run.workingDirectory.c_str()) != 0) ::_exit(126);

  const auto overridden = [&run](std::string_view entry) {
    for (const std::string& own : run.environment) {
      // The name keeps its '=', so "LANG=" does not also match "LANGUAGE="; an entry with no '='
      // yields an empty name, which matches every inherited entry.
      const std::string_view name = std::string_view(own).substr(0, own.find('=') + 1);
      if (entry.starts_with(name)) return true;
    }
    return false;
  };
  std::vector<std::string> environment;
  for (char** entry = environ; *entry != nullptr; ++entry) {
    if (!IsLocaleVariable(*entry) && !overridden(*entry)) environment.emplace_back(*entry);
  }
  environment.push_back("LC_ALL=" + run.locale);
  environment.insert(environment.end(), run.environment.begin(), run.environment.end());

  if (run.user) {
    // Groups and the group id are dropped before the user id, because without root the process
    // could no longer change them.
    if (::setgroups(0, nullptr) != 0 || ::setgid(*run.user) != 0 || ::setuid(*run.user) != 0) {
      ::_exit(125);
    }
  }
  const std::string program = run.program ? run.program->string() : VORNEL_CLI_PATH;
  std::vector<char*> argv{const_cast<char*>(program.c_str())};
  for (const std::string& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
  argv.push_back(nullptr);
  std::vector<char*> envp;
  for (std::string& entry : environment) envp.push_back(entry.data());
  envp.push_back(nullptr);
  ::execve(program.c_str(), argv.data(), envp.data());
  ::_exit(127);
}

}  // namespace

VornelOutcome RunVornelBinary(const std::vector<std::string>& arguments, const VornelRun& run) {
  const TemporaryFolder streams;
  const std::filesystem::path in = streams.Write("stdin", run.standardInput);
  const std::filesystem::path out = streams.path() / "stdout";
  const std::filesystem::path err = streams.path() / "stderr";

  const pid_t child = ::fork();
  if (child < 0) std::abort();
  if (child == 0) ExecChild(arguments, run, in, out, err);

  int status = 0;
  // Retries a wait that a signal interrupted; any other failure aborts the test run.
  while (::waitpid(child, &status, 0) < 0) {
    if (errno != EINTR) std::abort();
  }
  VornelOutcome outcome;
  // A child killed by a signal reports 128 plus that signal, e.g. 137 for SIGKILL (9).
  outcome.exitStatus = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  outcome.standardOutput = streams.Read("stdout");
  outcome.standardError = streams.Read("stderr");
  return outcome;
}

std::string MissingLocale(const std::string& locale) {
  const locale_t opened = ::newlocale(LC_ALL_MASK, locale.c_str(), static_cast<locale_t>(0));
  if (opened != static_cast<locale_t>(0)) {
    ::freelocale(opened);
    return {};
  }
  return "the locale " + locale + " is not installed; scripts/setup.sh generates it";
}

}  // namespace vornel::test_support
