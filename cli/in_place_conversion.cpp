/*
 * Rewrites each input file in place through one dictionary chain loaded once for the run, catching
 * each file's read, write or conversion failure so that the loop goes on to the next file.
 */
#include "cli/in_place_conversion.h"

#include <memory>

#include "cli/batch_conversion.h"
#include "platform/file_error.h"

namespace vornel::cli {

bool ConvertInPlace(const CommandLineOptions& options, const FileFailureFn& onFailure,
                    std::string* statistics) {
  const RunEncodings encodings = EncodingsFor(options);
  const std::unique_ptr<batch::DictionaryChain> chain =
      LoadChain(options, encodings, options.stats);
  bool allConverted = true;
  for (const std::string& file : options.inputFiles) {
    try {
      batch::ConvertFileInPlace(file, encodings.input, encodings.output, *chain);
    } catch (const platform::FileError& error) {
      allConverted = false;
      onFailure(error.file().string() + ": " + error.reason());
    } catch (const batch::ConversionError& error) {
      allConverted = false;
      onFailure(MessageFor(error));
    }
  }
  // Built after the loop from the shared chain, so it covers every file.
  if (statistics != nullptr) *statistics = ReportText(*chain, options, encodings.dictionary);
  return allConverted;
}

}  // namespace vornel::cli
