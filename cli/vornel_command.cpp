#include "cli/vornel_command.h"

#include <exception>
#include <new>
#include <optional>
#include <string_view>

#include "cli/batch_conversion.h"
#include "cli/browser_rules.h"
#include "cli/command_line.h"
#include "cli/dictionary_check.h"
#include "cli/help_text.h"
#include "cli/in_place_conversion.h"
#include "cli/locale_text.h"
#include "cli/messages.h"
#include "platform/dictionary_folder.h"
#include "platform/dictionary_search.h"
#include "platform/file_error.h"
#include "platform/message_language.h"
#include "platform/output_file.h"
#include "platform/text_file.h"
#include "vornel_version.h"

namespace vornel::cli {

namespace {

constexpr const char* kProgramName = "vornel";

// Writes to standard output (or the stream standing for it) and reports a failed write,
// such as a full disk, instead of claiming success. A stream that throws FileError for its
// failures (as vornel's own standard output does) gives the reason too.
void WriteAll(std::ostream& output, std::string_view bytes) {
  output.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  output.flush();
  if (!output) {
    throw RunError(Text(MessageId::StandardOutput) + ": " + Text(MessageId::WriteFailed));
  }
}

// Where vornel's own texts go: standard error, in the locale's code page.
class MessageStream {
 public:
  explicit MessageStream(std::ostream& errors)
      : errors_(errors), codePage_(platform::SystemCodePage()) {}

  // One message line: "vornel: " and the message.
  void Line(const std::string& message) { Raw(std::string(kProgramName) + ": " + message + "\n"); }
  // Text that is written as it stands (statistics), only put in the locale's code page.
  void Raw(const std::string& text) {
    errors_ << InCodePage(text, codePage_);
    errors_.flush();
  }
  platform::CodePage codePage() const { return codePage_; }

 private:
  std::ostream& errors_;
  platform::CodePage codePage_;
};

// Runs the command; returns the exit status for a run that did not throw.
int RunCommand(const CommandLineOptions& options, std::istream& input, std::ostream& output,
               MessageStream& messages) {
  switch (options.command) {
    case Command::ShowHelp:
      WriteAll(output, InCodePage(HelpText(ProcessLanguage()), messages.codePage()));
      return kExitSuccess;
    case Command::ShowVersion:
      WriteAll(output,
               InCodePage(Text(MessageId::Version, {kVersion, kLicense}), messages.codePage()));
      return kExitSuccess;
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
      return kExitSuccess;
    }
    case Command::Check: {
      const DictionaryCheckReport report = CheckDictionaries(options);
      WriteAll(output, InCodePage(report.text, messages.codePage()));
      return report.foundError ? kExitFailure : kExitSuccess;
    }
    case Command::Convert: {
      std::string statistics;
      std::string* wantedStatistics = options.stats || options.explain ? &statistics : nullptr;
      if (options.inPlace) {
        const bool allConverted = ConvertInPlace(
            options, [&](const std::string& message) { messages.Line(message); }, wantedStatistics);
        if (!statistics.empty()) messages.Raw(statistics);
        return allConverted ? kExitSuccess : kExitFailure;
      }
      // The output file is opened only when the first bytes are ready, so that a run that
      // fails on its dictionary or first input names that, not the output.
      std::optional<platform::FileReplacement> outputFile;
      const auto write = [&](std::string_view bytes) {
        if (!options.outputFile) return WriteAll(output, bytes);
        if (!outputFile) outputFile.emplace(*options.outputFile);
        outputFile->Write(bytes);
      };
      ConvertInputs(options, input, write, wantedStatistics);
      if (options.outputFile) {
        if (!outputFile) outputFile.emplace(*options.outputFile);
        outputFile->Commit();
      }
      if (!statistics.empty()) messages.Raw(statistics);
      return kExitSuccess;
    }
  }
  return kExitSuccess;
}

}  // namespace

int RunVornel(const std::vector<std::string>& arguments, std::istream& input, std::ostream& output,
              std::ostream& errors) {
  MessageStream messages(errors);
  // The platform's texts (file-system reasons, reading failures) in vornel's language.
  platform::SetMessageLanguage(ProcessLanguage() == Language::English
                                   ? platform::MessageLanguage::English
                                   : platform::MessageLanguage::Japanese);
  const ParsedCommandLine parsed = ParseCommandLine(arguments);
  if (!parsed.options) {
    messages.Line(parsed.error);
    messages.Raw(Text(MessageId::TryHelp) + "\n");
    return kExitUsage;
  }
  auto reportFailure = [&](const std::string& message) {
    // With the browser's rules a failure is first reported as the browser reports it.
    if (parsed.options->browserRules) messages.Line(kBrowserFailureText);
    messages.Line(message);
  };
  try {
    return RunCommand(*parsed.options, input, output, messages);
  } catch (const platform::FileError& error) {
    reportFailure(error.file().string() + ": " + error.reason());
  } catch (const RunError& error) {
    reportFailure(error.what());
  } catch (const std::bad_alloc&) {
    // An output file keeps its old contents, and standard output got nothing unless the
    // output had passed the size that is held back.
    reportFailure(Text(MessageId::OutOfMemory));
  } catch (const std::exception& error) {
    // Such as a thread the system could not start: still a clear failure, never an abort.
    reportFailure(Text(MessageId::Stopped) + " (" + error.what() + ")");
  }
  return kExitFailure;
}

}  // namespace vornel::cli
