#include "cli/batch_conversion.h"

#include <memory>
#include <utility>
#include <vector>

#include "cli/browser_rules.h"
#include "cli/dictionary_argument.h"
#include "converter/engine/conversion_orders.h"
#include "platform/text_codec.h"
#include "platform/text_file.h"

namespace vornel::cli {

namespace {

std::string ReadStandardInput(std::istream& input, const platform::TextEncoding& encoding) {
  // Read in large blocks: a character at a time costs more than the whole conversion.
  std::string bytes;
  std::vector<char> block(std::size_t{1} << 16);
  for (;;) {
    input.read(block.data(), static_cast<std::streamsize>(block.size()));
    const std::streamsize count = input.gcount();
    if (count > 0) bytes.append(block.data(), static_cast<std::size_t>(count));
    if (!input) break;
  }
  if (input.bad()) {
    throw RunError(std::string(kStandardInputName) + ": 読み込みに失敗しました。");
  }
  try {
    return platform::DecodeText(bytes, encoding);
  } catch (const platform::DecodeError& error) {
    throw RunError(std::string(kStandardInputName) + ": " + platform::DecodeErrorReason(error));
  }
}

std::string EncodeForOutput(std::string&& text, platform::CodePage codePage,
                            const std::string& inputName) {
  // The converted text is UTF-8 already: handed over, not copied.
  if (codePage == platform::CodePage::Utf8) return std::move(text);
  try {
    return platform::EncodeFromUtf8(text, codePage);
  } catch (const platform::EncodeError& error) {
    throw RunError(inputName + ": 変換結果の" + platform::EncodeErrorReason(error));
  }
}

}  // namespace

platform::TextEncoding EncodingFor(const CommandLineOptions& options) {
  return options.encoding ? platform::TextEncoding::Exactly(*options.encoding)
                          : platform::TextEncoding::System();
}

void ConvertInOrder(std::string& text, const converter::PairList& pairs, ConversionOrder order) {
  switch (order) {
    case ConversionOrder::Forward:
      converter::ConvertForward(text, pairs);
      return;
    case ConversionOrder::Reverse:
      converter::ConvertReverse(text, pairs);
      return;
    case ConversionOrder::Selection:
      converter::ConvertSelectionText(text, pairs);
      return;
  }
}

std::string ConvertInputs(const CommandLineOptions& options, std::istream& standardInput) {
  const platform::TextEncoding encoding = EncodingFor(options);
  TextConversion convert;
  if (options.browserRules) {
    convert = LoadBrowserRules(options.dictionary, encoding);
  } else {
    auto pairs = std::make_shared<converter::PairList>();
    LoadDictionaryArgument(*pairs, options.dictionary, encoding);
    convert = [pairs, order = options.order](std::string& text) {
      ConvertInOrder(text, *pairs, order);
    };
  }

  std::vector<std::string> inputs = options.inputFiles;
  if (inputs.empty()) inputs.emplace_back("-");

  std::string output;
  for (const std::string& input : inputs) {
    const bool fromStandardInput = input == "-";
    std::string text = fromStandardInput ? ReadStandardInput(standardInput, encoding)
                                         : platform::ReadTextFile(input, encoding);
    convert(text);
    std::string encoded =
        EncodeForOutput(std::move(text), encoding.codePage,
                        fromStandardInput ? std::string(kStandardInputName) : input);
    // One input (the usual case) is handed over whole instead of copied once more.
    if (output.empty()) {
      output = std::move(encoded);
    } else {
      output += encoded;
    }
  }
  return output;
}

}  // namespace vornel::cli
