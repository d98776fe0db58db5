// The Python module vornel (its compiled part, vornel._vornel), on the C interface of
// libvornel. The interpreter's lock is released while a text or file converts, so that
// threads sharing a dictionary convert on all cores.
#include <pybind11/pybind11.h>
#include <pybind11/stl.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "vornel.h"

namespace py = pybind11;

namespace {

// The vornel.Error class, created once in PYBIND11_MODULE and used by Raise for every failure; it
// is null until the module has loaded.
PyObject* errorType = nullptr;

// Raises vornel.Error for a failed call: the message, and the status, file, line and offset
// as attributes (None where they do not apply). Frees the error.
[[noreturn]] void Raise(vornel_status status, vornel_error* error) {
  // Message and file are copied into std::string before vornel_error_free below, so nothing read
  // afterwards depends on the freed error.
  const std::string message = error != nullptr ? vornel_error_message(error) : "";
  const std::string file = error != nullptr ? vornel_error_file(error) : "";
  const std::uint64_t line = vornel_error_line(error);
  const std::int64_t offset = vornel_error_offset(error);
  vornel_error_free(error);
  py::object instance = py::reinterpret_borrow<py::object>(errorType)(message);
  instance.attr("status") = vornel_status_name(status);
  instance.attr("file") = file.empty() ? py::none() : py::object(py::str(file));
  instance.attr("line") = line == 0 ? py::none() : py::object(py::int_(line));
  instance.attr("offset") = offset < 0 ? py::none() : py::object(py::int_(offset));
  PyErr_SetObject(errorType, instance.ptr());
  throw py::error_already_set();
}

// On VORNEL_OK the error is left untouched; any other status raises and frees it, so callers never
// free error themselves.
void Check(vornel_status status, vornel_error* error) {
  if (status != VORNEL_OK) Raise(status, error);
}

// Only the two exact lowercase names are accepted; anything else, for example "Browser", raises
// ValueError naming the value given.
vornel_rules RulesNamed(const std::string& rules) {
  if (rules == "converter") return VORNEL_RULES_CONVERTER;
  if (rules == "browser") return VORNEL_RULES_BROWSER;
  throw py::value_error("rules must be 'converter' or 'browser', not '" + rules + "'");
}

// Same rule for orders: "forward", "reverse" or "selection" exactly, else ValueError before any
// library call.
vornel_order OrderNamed(const std::string& order) {
  if (order == "forward") return VORNEL_ORDER_FORWARD;
  if (order == "reverse") return VORNEL_ORDER_REVERSE;
  if (order == "selection") return VORNEL_ORDER_SELECTION;
  throw py::value_error("order must be 'forward', 'reverse' or 'selection', not '" + order + "'");
}

// Deleter that hands a chain back to the library; ChainHandle uses it, so the chain is freed when
// the last Converter sharing it goes.
struct ChainFree {
  void operator()(vornel_chain* chain) const { vornel_chain_free(chain); }
};
using ChainHandle = std::shared_ptr<vornel_chain>;

// A conversion's counts: one (file, line, key, value, count) for each pair that replaced
// something, in the chain's order, as `vornel --stats` lists them.
using PairCount = std::tuple<std::string, std::size_t, std::string, std::string, std::uint64_t>;

// What converts: the chain's handle, and for counts which dictionary each counter belongs to.
struct Converter {
  ChainHandle chain;
  // Kept in chain order, both to keep each dictionary alive as long as the chain and so that Stats
  // can map the flat counts array back to a dictionary and pair index. Example: with links of 3
  // and 2 pairs, counts[3] is pair 0 of the second dictionary.
  std::vector<std::shared_ptr<vornel_dictionary>> dictionaries;  // one per link
};

// The text's UTF-8 form, which Python keeps with the string as long as it lives.
std::string_view Utf8Of(const py::str& text) {
  Py_ssize_t size = 0;
  // Python caches the UTF-8 form inside the string object. A null result (for example, a lone
  // surrogate) leaves a Python error set, which is rethrown.
  const char* data = PyUnicode_AsUTF8AndSize(text.ptr(), &size);
  if (data == nullptr) throw py::error_already_set();
  return std::string_view(data, static_cast<std::size_t>(size));
}

// Converts bytes; the lock is released meanwhile. Returns the bytes and the counts.
std::string ConvertView(const Converter& converter, std::string_view input, const char* from,
                        const char* to, std::vector<std::uint64_t>* counts) {
  // The library writes counts through a raw pointer, so the vector must already hold one slot per
  // pair of the chain, as Stats sizes it.
  vornel_options options{from, to, counts != nullptr ? counts->data() : nullptr};
  char* output = nullptr;
  std::size_t size = 0;
  vornel_error* error = nullptr;
  vornel_status status;
  {
    // The lock is dropped only around the library call. input points into a Python object that the
    // caller still holds, so it stays valid meanwhile.
    py::gil_scoped_release unlocked;
    status = vornel_convert(converter.chain.get(), input.data(), input.size(), &options, &output,
                            &size, &error);
  }
  // Status is checked before output is touched. On success the bytes are copied into a std::string
  // and the library's buffer is released with vornel_free.
  Check(status, error);
  std::string result(output, size);
  vornel_free(output);
  return result;
}

// Text goes in and out as UTF-8. The result is decoded strictly into a new str, whose new
// reference is stolen rather than incremented.
py::str ConvertText(const Converter& converter, const py::str& text) {
  const std::string_view view = Utf8Of(text);
  const std::string bytes = ConvertView(converter, view, "utf-8", "utf-8", nullptr);
  return py::reinterpret_steal<py::str>(
      PyUnicode_DecodeUTF8(bytes.data(), static_cast<Py_ssize_t>(bytes.size()), "strict"));
}

py::bytes ConvertBytes(const Converter& converter, const py::bytes& data,
                       const std::optional<std::string>& encoding,
                       const std::optional<std::string>& outputEncoding) {
  char* buffer = nullptr;
  Py_ssize_t size = 0;
  // Gives a pointer into the bytes object's own buffer, not a copy. It stays valid while data
  // lives, which covers the whole call.
  PyBytes_AsStringAndSize(data.ptr(), &buffer, &size);
  // The output encoding defaults to the input one. Example: encoding='cp932' with output_encoding
  // None converts cp932 to cp932; both None passes null for both.
  const std::optional<std::string>& to = outputEncoding ? outputEncoding : encoding;
  const std::string bytes =
      ConvertView(converter, std::string_view(buffer, static_cast<std::size_t>(size)),
                  encoding ? encoding->c_str() : nullptr, to ? to->c_str() : nullptr, nullptr);
  return py::bytes(bytes);
}

std::vector<PairCount> Stats(const Converter& converter, const py::str& text) {
  const std::string_view view = Utf8Of(text);
  // One zeroed counter per pair across the whole chain. The loop below indexes it by walking each
  // dictionary's pairs in turn, so this size must equal the sum of the links' pair counts.
  std::vector<std::uint64_t> counts(vornel_chain_pair_count(converter.chain.get()), 0);
  // The converted bytes are discarded; only the counts filled during the conversion are used.
  ConvertView(converter, view, "utf-8", "utf-8", &counts);
  std::vector<PairCount> result;
  std::size_t counter = 0;
  for (const auto& dictionary : converter.dictionaries) {
    const std::size_t pairs = vornel_dictionary_pair_count(dictionary.get());
    for (std::size_t i = 0; i < pairs; ++i, ++counter) {
      // Pairs that replaced nothing are left out, so an unchanged text gives an empty list.
      if (counts[counter] == 0) continue;
      vornel_pair pair{};
      vornel_dictionary_pair(dictionary.get(), i, &pair);
      result.emplace_back(vornel_dictionary_name(dictionary.get()), pair.line,
                          std::string(pair.key, pair.key_size),
                          std::string(pair.value, pair.value_size), counts[counter]);
    }
  }
  return result;
}

Converter MakeConverter(const std::vector<std::shared_ptr<vornel_dictionary>>& dictionaries,
                        const std::vector<vornel_order>& orders) {
  // orders runs parallel to handles, and handles.size() is passed as the count for both, so the
  // two vectors must be the same length.
  std::vector<const vornel_dictionary*> handles;
  for (const auto& dictionary : dictionaries) handles.push_back(dictionary.get());
  vornel_chain* chain = nullptr;
  vornel_error* error = nullptr;
  vornel_status status;
  {
    // Preparing a large dictionary's order takes a while.
    py::gil_scoped_release unlocked;
    status = vornel_chain_new(handles.data(), orders.data(), handles.size(), &chain, &error);
  }
  Check(status, error);
  // The dictionaries vector is copied into the Converter, so its shared handles keep every
  // dictionary alive as long as the chain.
  return {ChainHandle(chain, ChainFree()), dictionaries};
}

// Wraps one library dictionary, shared with every Converter built from it. rules_ keeps the name
// as given, and converters_ caches one single-link converter per order.
class Dictionary {
 public:
  Dictionary(const py::object& nameOrPath, const std::string& rules,
             const std::optional<std::string>& encoding) {
    // os.fspath turns a str or path-like object such as pathlib.Path into its path before it is
    // passed to the library.
    const std::string name = py::str(py::module_::import("os").attr("fspath")(nameOrPath));
    vornel_dictionary* dictionary = nullptr;
    vornel_error* error = nullptr;
    const vornel_status status =
        vornel_dictionary_open(name.c_str(), RulesNamed(rules),
                               encoding ? encoding->c_str() : nullptr, &dictionary, &error);
    Check(status, error);
    // The handle is taken only after Check succeeded, so a failed open raises without building an
    // object.
    handle_.reset(dictionary, vornel_dictionary_free);
    rules_ = rules;
  }

  static Dictionary FromBytes(const py::bytes& data, const std::string& name,
                              const std::string& rules,
                              const std::optional<std::string>& encoding) {
    char* buffer = nullptr;
    Py_ssize_t size = 0;
    PyBytes_AsStringAndSize(data.ptr(), &buffer, &size);
    vornel_dictionary* dictionary = nullptr;
    vornel_error* error = nullptr;
    const vornel_status status = vornel_dictionary_from_memory(
        buffer, static_cast<std::size_t>(size), name.c_str(), RulesNamed(rules),
        encoding ? encoding->c_str() : nullptr, &dictionary, &error);
    Check(status, error);
    // Wrapped with vornel_dictionary_free immediately after the check, then given to the private
    // constructor with the same rules string.
    return Dictionary(std::shared_ptr<vornel_dictionary>(dictionary, vornel_dictionary_free),
                      rules);
  }

  const std::shared_ptr<vornel_dictionary>& handle() const { return handle_; }
  std::string name() const { return vornel_dictionary_name(handle_.get()); }
  const std::string& rules() const { return rules_; }
  std::size_t size() const { return vornel_dictionary_pair_count(handle_.get()); }

  // Copies each pair out by index. key_size and value_size are used, not terminators, so keys with
  // embedded zero bytes stay whole.
  std::vector<std::tuple<std::string, std::string, std::size_t>> Pairs() const {
    std::vector<std::tuple<std::string, std::string, std::size_t>> pairs;
    for (std::size_t i = 0; i < size(); ++i) {
      vornel_pair pair{};
      vornel_dictionary_pair(handle_.get(), i, &pair);
      pairs.emplace_back(std::string(pair.key, pair.key_size),
                         std::string(pair.value, pair.value_size), pair.line);
    }
    return pairs;
  }

  // The chain of this dictionary alone in an order, made once and kept. Making it lets
  // other threads run, which may make it too: the first one kept wins, and each caller holds
  // the one it uses.
  std::shared_ptr<const Converter> In(const std::string& order) {
    // An unknown order raises here, before any slot is touched or chain built.
    const vornel_order value = OrderNamed(order);
    // The enum value is the slot index into converters_, so each order has its own cached
    // converter.
    auto& slot = converters_[static_cast<std::size_t>(value)];
    if (!slot) {
      auto made = std::make_shared<const Converter>(MakeConverter({handle_}, {value}));
      // Checked again because MakeConverter released the lock. If another thread filled the slot
      // meanwhile, its converter is kept and this one, with its chain, is dropped.
      if (!slot) slot = std::move(made);
    }
    return slot;
  }

 private:
  Dictionary(std::shared_ptr<vornel_dictionary> handle, std::string rules)
      : handle_(std::move(handle)), rules_(std::move(rules)) {}

  std::shared_ptr<vornel_dictionary> handle_;
  std::string rules_;
  // Empty until In first asks for that order.
  std::shared_ptr<const Converter> converters_[3];
};

class Chain {
 public:
  // Each link a Dictionary (forward) or a (Dictionary, order) pair.
  explicit Chain(const py::sequence& links) {
    std::vector<std::shared_ptr<vornel_dictionary>> dictionaries;
    std::vector<vornel_order> orders;
    // A bare Dictionary becomes a forward link; anything else must cast to (Dictionary, str), or
    // pybind11 raises a cast error. Example: [a, (b, "reverse")] gives orders forward, reverse.
    for (const py::handle link : links) {
      if (py::isinstance<Dictionary>(link)) {
        dictionaries.push_back(link.cast<const Dictionary&>().handle());
        orders.push_back(VORNEL_ORDER_FORWARD);
      } else {
        const auto pair = link.cast<std::tuple<const Dictionary&, std::string>>();
        dictionaries.push_back(std::get<0>(pair).handle());
        orders.push_back(OrderNamed(std::get<1>(pair)));
      }
    }
    // Built once here; convert, convert_bytes and stats all reuse this converter.
    converter_ = std::make_shared<const Converter>(MakeConverter(dictionaries, orders));
  }
  const std::shared_ptr<const Converter>& converter() const { return converter_; }

 private:
  std::shared_ptr<const Converter> converter_;
};

void ConvertFile(const py::object& source, const py::object& destination,
                 const py::object& dictionary, const std::string& order,
                 const std::optional<std::string>& encoding,
                 const std::optional<std::string>& outputEncoding) {
  const py::object fspath = py::module_::import("os").attr("fspath");
  const std::string from = py::str(fspath(source));
  const std::string to = py::str(fspath(destination));
  // Holds a dictionary opened from a name or path for this call only. Unlike a passed Dictionary,
  // its converter is not cached across calls.
  std::optional<Dictionary> opened;
  std::shared_ptr<const Converter> converter;
  if (py::isinstance<Chain>(dictionary)) {
    // For a Chain the order argument is not used: each link keeps the order it was built with.
    converter = dictionary.cast<const Chain&>().converter();
  } else if (py::isinstance<Dictionary>(dictionary)) {
    converter = dictionary.cast<Dictionary&>().In(order);
  } else {
    // A name or path opens with converter rules and encoding None, the same defaults as the
    // Dictionary constructor.
    opened.emplace(dictionary, "converter", std::nullopt);
    converter = opened->In(order);
  }
  const std::optional<std::string>& written = outputEncoding ? outputEncoding : encoding;
  // Counts are null, so file conversions gather no statistics.
  const vornel_options options{encoding ? encoding->c_str() : nullptr,
                               written ? written->c_str() : nullptr, nullptr};
  vornel_error* error = nullptr;
  vornel_status status;
  {
    // from, to and the converter are all held by locals, so they stay valid while the lock is
    // released for the whole file.
    py::gil_scoped_release unlocked;
    status =
        vornel_convert_file(converter->chain.get(), from.c_str(), to.c_str(), &options, &error);
  }
  Check(status, error);
}

}  // namespace

PYBIND11_MODULE(_vornel, module) {
  module.doc() = "Convert text through vornel dictionaries (the engine of the vornel command).";
  // Created as a subclass of Exception and stored in errorType before any class is registered, so
  // Raise always finds it.
  errorType = PyErr_NewExceptionWithDoc(
      "vornel.Error",
      "A failed load or conversion. str(error) is the whole message; status names the kind "
      "(\"VORNEL_ERROR_NOT_FOUND\", \"VORNEL_ERROR_UNWRITABLE\", ...); file, line and offset "
      "say where, or are None.",
      PyExc_Exception, nullptr);
  module.attr("Error") = py::handle(errorType);
  module.attr("__version__") = vornel_version();

  py::class_<Dictionary>(module, "Dictionary",
                         "A dictionary, read once; immutable, and safe to share between threads.")
      .def(py::init<const py::object&, const std::string&, const std::optional<std::string>&>(),
           py::arg("name_or_path"), py::kw_only(), py::arg("rules") = "converter",
           py::arg("encoding") = py::none(),
           "Opens a dictionary as the vornel command reads its DICTIONARY argument: a path when "
           "it contains '/' or ends in '.dic', else an entry name found in the dictionary "
           "folders (dic/ here, the user's, the installed ones). rules: 'converter' (vornelpad "
           "and vornel) or 'browser' (vornelnav). encoding: the file's code page, None for the "
           "locale's (with the CP932 fallback).")
      .def_static("from_bytes", &Dictionary::FromBytes, py::arg("data"), py::kw_only(),
                  py::arg("name") = "<memory>", py::arg("rules") = "converter",
                  py::arg("encoding") = py::none(),
                  "Reads a dictionary from the bytes of a dictionary file; name is how "
                  "messages name it.")
      .def_property_readonly("name", &Dictionary::name, "The file read, or the name given.")
      .def_property_readonly("rules", &Dictionary::rules, "'converter' or 'browser'.")
      .def("__len__", &Dictionary::size, "The number of pairs.")
      .def("pairs", &Dictionary::Pairs, "Every pair as (key, value, line), in file order.")
      .def(
          "convert",
          [](Dictionary& self, const py::str& text, const std::string& order) {
            // Each call looks up the converter cached for this order; only the first call per
            // order builds a chain.
            return ConvertText(*self.In(order), text);
          },
          py::arg("text"), py::arg("order") = "forward",
          "Converts a text. order: 'forward' (keys to values, first pair first), 'reverse' "
          "(values to keys, last pair first) or 'selection' (values to keys, first pair "
          "first).")
      .def(
          "convert_bytes",
          [](Dictionary& self, const py::bytes& data, const std::optional<std::string>& encoding,
             const std::optional<std::string>& outputEncoding, const std::string& order) {
            return ConvertBytes(*self.In(order), data, encoding, outputEncoding);
          },
          py::arg("data"), py::arg("encoding") = py::none(), py::kw_only(),
          py::arg("output_encoding") = py::none(), py::arg("order") = "forward",
          "Converts bytes of a code page ('utf-8', 'cp932', 'euc-jp'; None for the locale's "
          "with the CP932 fallback, as vornel reads) into bytes of output_encoding (by "
          "default the same).")
      .def(
          "stats",
          [](Dictionary& self, const py::str& text, const std::string& order) {
            return Stats(*self.In(order), text);
          },
          py::arg("text"), py::arg("order") = "forward",
          "How often each pair replaced something in converting text: (file, line, key, "
          "value, count) for each pair that did, in file order, as vornel --stats lists them.");

  py::class_<Chain>(module, "Chain",
                    "Dictionaries applied one after another, each to the result of the one "
                    "before, exactly as `vornel -d A -d B`.")
      .def(py::init<const py::sequence&>(), py::arg("links"),
           "links: Dictionary objects (forward) or (Dictionary, order) pairs.")
      .def(
          "convert",
          [](const Chain& self, const py::str& text) {
            // Uses the one converter built in the Chain constructor; every link's order applies.
            return ConvertText(*self.converter(), text);
          },
          py::arg("text"), "Converts a text through every dictionary.")
      .def(
          "convert_bytes",
          [](const Chain& self, const py::bytes& data, const std::optional<std::string>& encoding,
             const std::optional<std::string>& outputEncoding) {
            return ConvertBytes(*self.converter(), data, encoding, outputEncoding);
          },
          py::arg("data"), py::arg("encoding") = py::none(), py::kw_only(),
          py::arg("output_encoding") = py::none(), "As Dictionary.convert_bytes.")
      .def(
          "stats",
          [](const Chain& self, const py::str& text) { return Stats(*self.converter(), text); },
          py::arg("text"), "As Dictionary.stats, dictionary after dictionary.");

  // order, encoding and output_encoding are keyword-only. order matters only when dictionary is
  // not a Chain.
  module.def("convert_file", &ConvertFile, py::arg("source"), py::arg("destination"),
             py::arg("dictionary"), py::kw_only(), py::arg("order") = "forward",
             py::arg("encoding") = py::none(), py::arg("output_encoding") = py::none(),
             "Converts the file source into destination (the same path converts in place) as "
             "the vornel command does: in pieces, with bounded memory, destination replaced "
             "only when everything converted. dictionary: a Dictionary, a Chain or a name or "
             "path to open.");
}
