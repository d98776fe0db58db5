#include "cli/in_place_conversion.h"

#include "cli/batch_conversion.h"
#include "platform/file_error.h"
#include "platform/text_file.h"

namespace vornel::cli {
namespace {

constexpr std::string_view kUtf8ByteOrderMark = "\xEF\xBB\xBF";

}  // namespace

bool ConvertInPlace(const CommandLineOptions& options, const FileFailureFn& onFailure,
                    std::string* statistics, const FileFailureFn& onWarning) {
  const RunEncodings encodings = EncodingsFor(options);
  DictionaryChain chain(options, encodings.dictionary, statistics != nullptr);
  bool allConverted = true;
  for (const std::string& file : options.inputFiles) {
    try {
      platform::TextFileForm form;
      std::string text = platform::ReadTextFile(file, encodings.input, form);
      chain.Apply(text);
      const platform::CodePage codePage = encodings.output.value_or(form.codePage);
      std::string bytes;
      if (form.byteOrderMark && codePage == platform::CodePage::Utf8) bytes = kUtf8ByteOrderMark;
      bytes += EncodeForOutput(std::move(text), codePage, file, &form.codes);
      platform::WriteFileReplacing(file, bytes);
      for (const std::string& warning : MixedCodesWarnings(form.codes, codePage, file)) {
        if (onWarning) onWarning(warning);
      }
    } catch (const platform::FileError& error) {
      allConverted = false;
      onFailure(error.file().string() + ": " + error.reason());
    } catch (const RunError& error) {
      allConverted = false;
      onFailure(error.what());
    }
  }
  if (statistics != nullptr) *statistics = chain.StatisticsText();
  return allConverted;
}

}  // namespace vornel::cli
