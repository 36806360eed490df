#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "check/check_texts.h"

// What a word that does not read as the number due there shows of how it was
// written, when that is one of the mistakes people make in a matrix file: the
// help that says so and what to change. Each help is given only when its
// change makes the word read as the number due (a value, or a whole column),
// or, for a file in another format or encoding, from the file's first bytes.

enum class NumberDue : std::uint8_t {
  kCount,   // the order or a row start
  kValue,   // a diagonal value or a pair's value
  kColumn,  // a pair's column
};

struct TokenHelp {
  Kind kind;
  std::string text;
};

// `word` is the whole word around the number, with whitespace after it in
// memory; `fileStart`, whether it begins at the file's first byte; `name`
// the file's, printable.
std::optional<TokenHelp> tokenHelp(std::string_view word, bool fileStart, NumberDue due,
                                   const std::string& name);

// Whether the word is UTF-16 text: NUL bytes between its other bytes, among
// which a digit, or the file's first bytes a UTF-16 byte order mark.
bool looksUtf16(std::string_view word, bool fileStart);
