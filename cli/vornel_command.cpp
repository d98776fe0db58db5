#include "cli/vornel_command.h"

#include <exception>
#include <new>

#include "cli/batch_conversion.h"
#include "cli/browser_rules.h"
#include "cli/command_line.h"
#include "platform/dictionary_folder.h"
#include "platform/dictionary_search.h"
#include "platform/file_error.h"
#include "platform/text_file.h"
#include "vornel_version.h"

namespace vornel::cli {

namespace {

constexpr const char* kProgramName = "vornel";
constexpr const char* kOutOfMemoryText = "メモリが足りないため処理を中断しました。";
constexpr const char* kUnexpectedFailureText = "処理を中断しました。";

// Writes to standard output (or the stream standing for it) and reports a failed write,
// such as a full disk, instead of claiming success. A stream that throws FileError for its
// failures (as vornel's own standard output does) gives the reason too.
void WriteAll(std::ostream& output, const std::string& bytes) {
  output.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  output.flush();
  if (!output) throw RunError(std::string(kStandardOutputName) + ": 書き込みに失敗しました。");
}

void RunCommand(const CommandLineOptions& options, std::istream& input, std::ostream& output) {
  switch (options.command) {
    case Command::ShowHelp:
      WriteAll(output, HelpText());
      return;
    case Command::ShowVersion:
      WriteAll(output, std::string(kProgramName) + " " + kVersion + "\n");
      return;
    case Command::List: {
      // The own folder is where a user puts dictionaries: one that cannot be read is an
      // error, not an empty list.
      platform::CheckFolderListable(platform::kDictionaryFolderName);
      const platform::DictionarySearch search(platform::kDictionaryFolderName);
      const std::vector<platform::DictionaryEntry> entries = search.List();
      if (entries.empty()) throw RunError(platform::NoDictionaryMessage(search));
      std::string lines;
      for (const platform::DictionaryEntry& entry : entries) lines += entry.name + "\n";
      WriteAll(output, lines);
      return;
    }
    case Command::Convert: {
      const std::string converted = ConvertInputs(options, input);
      if (options.outputFile) {
        platform::WriteFileReplacing(*options.outputFile, converted);
      } else {
        WriteAll(output, converted);
      }
      return;
    }
  }
}

}  // namespace

int RunVornel(const std::vector<std::string>& arguments, std::istream& input, std::ostream& output,
              std::ostream& errors) {
  const ParsedCommandLine parsed = ParseCommandLine(arguments);
  if (!parsed.options) {
    errors << kProgramName << ": " << parsed.error << "\n" << UsageText();
    return kExitUsage;
  }
  auto reportFailure = [&](const std::string& message) {
    // With the browser's rules a failure is first reported as the browser reports it.
    if (parsed.options->browserRules) errors << kProgramName << ": " << kBrowserFailureText << "\n";
    errors << kProgramName << ": " << message << "\n";
  };
  try {
    RunCommand(*parsed.options, input, output);
    return kExitSuccess;
  } catch (const platform::FileError& error) {
    reportFailure(error.file().string() + ": " + error.reason());
  } catch (const RunError& error) {
    reportFailure(error.what());
  } catch (const std::bad_alloc&) {
    // Nothing was written: the output is replaced (or standard output written) only after
    // every conversion succeeded.
    reportFailure(kOutOfMemoryText);
  } catch (const std::exception& error) {
    // Such as a thread the system could not start: still a clear failure, never an abort.
    reportFailure(std::string(kUnexpectedFailureText) + " (" + error.what() + ")");
  }
  return kExitFailure;
}

}  // namespace vornel::cli
