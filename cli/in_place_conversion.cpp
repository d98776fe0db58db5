#include "cli/in_place_conversion.h"

#include <memory>
#include <optional>
#include <vector>

#include "cli/batch_conversion.h"
#include "platform/file_error.h"

namespace vornel::cli {

bool ConvertInPlace(const CommandLineOptions& options, const FileFailureFn& onFailure,
                    std::string* statistics, const FileFailureFn& onWarning) {
  const RunEncodings encodings = EncodingsFor(options);
  const std::unique_ptr<batch::DictionaryChain> chain =
      LoadChain(options, encodings, options.stats);
  bool allConverted = true;
  for (const std::string& file : options.inputFiles) {
    try {
      platform::SourceEncodingMemory codes;
      batch::ConvertFileInPlace(file, encodings.input, encodings.output, *chain, &codes);
      // Written back in the code page it was read in unless another was asked for.
      const std::optional<platform::CodePage> written =
          encodings.output ? encodings.output : codes.codePage();
      for (const std::string& warning :
           written ? MixedCodesWarnings(codes, *written, file) : std::vector<std::string>{}) {
        if (onWarning) onWarning(warning);
      }
    } catch (const platform::FileError& error) {
      allConverted = false;
      onFailure(error.file().string() + ": " + error.reason());
    } catch (const batch::ConversionError& error) {
      allConverted = false;
      onFailure(MessageFor(error));
    }
  }
  if (statistics != nullptr) *statistics = ReportText(*chain, options, encodings.dictionary);
  return allConverted;
}

}  // namespace vornel::cli
