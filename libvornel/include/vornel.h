/* vornel.h: convert text through vornel dictionaries from C (or any language with a C
 * interface). The contract (ownership, threads, errors) is described in docs/libvornel.md.
 *
 * In short: open a dictionary (a file, an entry name found in the dictionary folders, or
 * bytes in memory) with the converter's or the browser's rules; make a chain of one or more
 * dictionaries, each with its order; convert buffers, files or streams through the chain.
 * Dictionaries and chains never change once made and may be used from any number of threads
 * at once. Every function that can fail returns a vornel_status and, when the caller passes
 * a place for it, a vornel_error that says what went wrong in a full sentence.
 */
#ifndef VORNEL_H
#define VORNEL_H

#include <stddef.h>
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

/* The interface's version: the number in the library's soname (libvornel.so.0). It changes
 * only when a function or type of this header changes incompatibly. */
#define VORNEL_INTERFACE_VERSION 0

#if defined(__GNUC__)
#define VORNEL_API __attribute__((visibility("default")))
#else
#define VORNEL_API
#endif

typedef enum vornel_status {
  VORNEL_OK = 0,
  /* A null pointer where one is required, an unknown rules or order value, an unknown
   * encoding name, or an order the browser's rules do not have. */
  VORNEL_ERROR_ARGUMENT = 1,
  /* The dictionary does not exist: no such file, or no entry of that name in any folder. */
  VORNEL_ERROR_NOT_FOUND = 2,
  /* A file could not be opened, read or written (the message gives the reason). */
  VORNEL_ERROR_FILE = 3,
  /* A dictionary line the browser's rules stop at (no SPACE and no TAB, an empty line). */
  VORNEL_ERROR_DICTIONARY = 4,
  /* Bytes that are not text of the code page they are read in (offset: the first one). */
  VORNEL_ERROR_UNREADABLE = 5,
  /* A converted character that the output code page cannot hold (offset: its index). */
  VORNEL_ERROR_UNWRITABLE = 6,
  /* vornel_convert_into: the result does not fit; *output_size tells the size needed. */
  VORNEL_ERROR_BUFFER_TOO_SMALL = 7,
  /* A read or write function of vornel_convert_stream reported a failure. */
  VORNEL_ERROR_STREAM = 8,
  VORNEL_ERROR_NO_MEMORY = 9,
  /* Anything else (a thread the system could not start, for one). */
  VORNEL_ERROR_INTERNAL = 10
} vornel_status;

/* How a dictionary file is read. */
typedef enum vornel_rules {
  /* The desktop converter's and the vornel command's: separator the first TAB, else the
   * first SPACE; escapes \n \s \t \b \' \" in values; comment lines (# ; '); empty lines and
   * lines without a separator skipped; LF or CR LF line breaks. */
  VORNEL_RULES_CONVERTER = 0,
  /* The browser's: separator the first SPACE (also U+3000), else the first TAB; no escapes;
   * no comments; a line without a separator (an empty one too) is an error naming the line;
   * CR LF, CR or LF line breaks. Converts forwards only. */
  VORNEL_RULES_BROWSER = 1
} vornel_rules;

/* Which way a dictionary of a chain converts. */
typedef enum vornel_order {
  VORNEL_ORDER_FORWARD = 0,  /* keys to values, first pair first */
  VORNEL_ORDER_REVERSE = 1,  /* values to keys, last pair first */
  VORNEL_ORDER_SELECTION = 2 /* values to keys, first pair first */
} vornel_order;

typedef struct vornel_dictionary vornel_dictionary;
typedef struct vornel_chain vornel_chain;
typedef struct vornel_error vornel_error;

/* One pair of a dictionary, as read (UTF-8). The pointers stay valid as long as the
 * dictionary lives. */
typedef struct vornel_pair {
  const char* key;
  size_t key_size;
  const char* value;
  size_t value_size;
  size_t line; /* the file's line number, from 1 */
} vornel_pair;

/* The code pages of a conversion. Encoding names: "utf-8", "cp932" (also "shift_jis",
 * "sjis", "windows-31j"), "euc-jp"; case, "-" and "_" do not matter. NULL stands for what the
 * vornel command takes: the locale's code page, and for reading, when that is UTF-8, CP932
 * for bytes that are not valid UTF-8. */
typedef struct vornel_options {
  const char* input_encoding;
  const char* output_encoding;
  /* NULL, or vornel_chain_pair_count() counters: a successful conversion adds to each how
   * often its pair replaced something. The chain's pairs are numbered dictionary after
   * dictionary, each dictionary's in file order. */
  uint64_t* counts;
} vornel_options;

/* The library's version, "0.1.0" say (not the interface version). */
VORNEL_API const char* vornel_version(void);

/* --- Errors ------------------------------------------------------------------------- */

/* Every function taking `vornel_error **error` sets *error to NULL on success and, on
 * failure, to a new error the caller frees with vornel_error_free. error may be NULL. */
VORNEL_API vornel_status vornel_error_status(const vornel_error* error);
/* The whole message (UTF-8), naming the file, line or offset where it applies: English or
 * Japanese as the vornel command speaks under the process's locale. */
VORNEL_API const char* vornel_error_message(const vornel_error* error);
/* The file or input the error is about, "" when none. */
VORNEL_API const char* vornel_error_file(const vornel_error* error);
/* The dictionary line (from 1), 0 when none. */
VORNEL_API uint64_t vornel_error_line(const vornel_error* error);
/* The byte (VORNEL_ERROR_UNREADABLE) or character (VORNEL_ERROR_UNWRITABLE) offset from the
 * input's start, from 0; -1 when none. */
VORNEL_API int64_t vornel_error_offset(const vornel_error* error);
VORNEL_API void vornel_error_free(vornel_error* error);
/* "VORNEL_ERROR_NOT_FOUND" for VORNEL_ERROR_NOT_FOUND, and so on. */
VORNEL_API const char* vornel_status_name(vornel_status status);

/* --- Dictionaries -------------------------------------------------------------------- */

/* Opens a dictionary as the vornel command reads its DICTIONARY argument: a file when
 * name_or_path contains "/" or ends in ".dic" (any case), else an entry NAME.dic found in the
 * dictionary folders (dic/ of the current folder, the user's, the installed ones).
 * encoding: the dictionary's code page, NULL for the command's choice. */
VORNEL_API vornel_status vornel_dictionary_open(const char* name_or_path, vornel_rules rules,
                                                const char* encoding,
                                                vornel_dictionary** dictionary,
                                                vornel_error** error);
/* Reads a dictionary from size bytes of memory (copied; the caller keeps its buffer).
 * name: how messages name it (NULL for "<memory>"). */
VORNEL_API vornel_status vornel_dictionary_from_memory(const char* bytes, size_t size,
                                                       const char* name, vornel_rules rules,
                                                       const char* encoding,
                                                       vornel_dictionary** dictionary,
                                                       vornel_error** error);
/* Gives up the caller's hold; chains made with the dictionary keep it alive. NULL is fine. */
VORNEL_API void vornel_dictionary_free(vornel_dictionary* dictionary);
VORNEL_API size_t vornel_dictionary_pair_count(const vornel_dictionary* dictionary);
/* Pair index (from 0, in file order). VORNEL_ERROR_ARGUMENT past the last pair. */
VORNEL_API vornel_status vornel_dictionary_pair(const vornel_dictionary* dictionary, size_t index,
                                                vornel_pair* pair);
/* The file read, or the name given for memory. */
VORNEL_API const char* vornel_dictionary_name(const vornel_dictionary* dictionary);

/* --- Chains -------------------------------------------------------------------------- */

/* A chain applies count dictionaries one after another, each to the result of the one
 * before, each in its order: exactly `vornel -d A -d B`. The chain holds the dictionaries
 * itself; the arrays are only read. Preparing a dictionary's order for conversion happens
 * here, once, however many chains and threads use it. */
VORNEL_API vornel_status vornel_chain_new(const vornel_dictionary* const* dictionaries,
                                          const vornel_order* orders, size_t count,
                                          vornel_chain** chain, vornel_error** error);
VORNEL_API void vornel_chain_free(vornel_chain* chain);
/* The number of counters vornel_options.counts must have: the pairs of every dictionary. */
VORNEL_API size_t vornel_chain_pair_count(const vornel_chain* chain);

/* --- Converting ---------------------------------------------------------------------- */

/* Converts size bytes into a new buffer (*output, followed by a NUL byte not counted in
 * *output_size), which the caller frees with vornel_free. options may be NULL. */
VORNEL_API vornel_status vornel_convert(const vornel_chain* chain, const char* input, size_t size,
                                        const vornel_options* options, char** output,
                                        size_t* output_size, vornel_error** error);
/* The same into the caller's buffer of capacity bytes (no NUL added). When the result does
 * not fit: VORNEL_ERROR_BUFFER_TOO_SMALL, *output_size the size needed, counts unchanged. */
VORNEL_API vornel_status vornel_convert_into(const vornel_chain* chain, const char* input,
                                             size_t size, const vornel_options* options,
                                             char* buffer, size_t capacity, size_t* output_size,
                                             vornel_error** error);
VORNEL_API void vornel_free(void* memory);

/* Reads up to capacity bytes into buffer; returns how many (0 at the end), negative on a
 * failure. */
typedef ptrdiff_t (*vornel_read_fn)(void* context, char* buffer, size_t capacity);
/* Writes size bytes; returns 0 when they were written, anything else on a failure. */
typedef int (*vornel_write_fn)(void* context, const char* bytes, size_t size);

/* Converts a stream as the vornel command converts its standard input: read and converted
 * in pieces cut after line feeds when no key holds one (memory stays a few pieces however
 * long the input), pieces converted on the cores the process may use, written in order as
 * they are ready. A failure may come after some output was written. */
VORNEL_API vornel_status vornel_convert_stream(const vornel_chain* chain, vornel_read_fn read,
                                               void* read_context, vornel_write_fn write,
                                               void* write_context, const vornel_options* options,
                                               vornel_error** error);
/* Converts the file input_path into output_path (the same path converts a file in place)
 * with the same pieces. output_path is replaced atomically when the whole file converted,
 * and left as it was on any failure. */
VORNEL_API vornel_status vornel_convert_file(const vornel_chain* chain, const char* input_path,
                                             const char* output_path, const vornel_options* options,
                                             vornel_error** error);

#ifdef __cplusplus
}
#endif

#endif /* VORNEL_H */
