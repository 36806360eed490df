/*
 * Recognizes common ways of miswriting a number from the one word that failed to read. tokenHelp
 * first tests for a wrong encoding or file format, whatever number is due, and then for mistakes
 * particular to a value or a column. The value helps for commas and exponents rest on a trial: the
 * word is changed and must then read in whole as a double, or no help is given.
 */
#include "check/token_help.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "check/word_reader.h"
#include "matrix/characters.h"
#include "texts/printable.h"

namespace {

char lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

// `word` must be given in lower case, since only the letters of `text` are lowered.
bool sameWord(std::string_view text, std::string_view word) {
  return text.size() == word.size() &&
         std::equal(text.begin(), text.end(), word.begin(),
                    [](char a, char b) { return lower(a) == b; });
}

// "nan", "inf" or "infinity", in any case, with any sign.
bool notFinite(std::string_view word) {
  if (!word.empty() && (word[0] == '+' || word[0] == '-')) word.remove_prefix(1);
  return sameWord(word, "nan") || sameWord(word, "inf") || sameWord(word, "infinity");
}

bool readsAsValue(const std::string& word) {
  double value = 0.0;
  bool underflowed = false;
  return readsAsDouble(std::string_view(word.data(), word.size()), value, underflowed);
}

// Every `from` in the word as `to`; empty when it holds none.
std::string changed(std::string_view word, char from, char to) {
  // Replacing every occurrence keeps the later trial strict: "1,5" becomes "1.5" and reads, while
  // "1,234,5" becomes "1.234.5" and does not.
  std::string text(word);
  if (text.find(from) == std::string::npos) return std::string();
  std::replace(text.begin(), text.end(), from, to);
  return text;
}

// A column written as a float with a whole value: 1.0, 2., 1.000e+00.
bool fractionColumn(std::string_view word) {
  std::int32_t column = 0;
  double value = 0.0;
  bool underflowed = false;
  // Plain integers are excluded first. "3.0" passes and "3.5" fails the floor test; the bound
  // turns away infinity and whole values beyond 2147483647, which no 32-bit column could hold.
  return !readsAsInt32(word, column) && readsAsDouble(word, value, underflowed) &&
         value == std::floor(value) &&
         std::fabs(value) <= std::numeric_limits<std::int32_t>::max();
}

std::optional<TokenHelp> valueHelp(std::string_view word) {
  if (notFinite(word))
    return TokenHelp{Kind::kNotFinite, textNotFinite(printable(std::string(word)))};
  const std::string comma = changed(word, ',', '.');
  if (!comma.empty() && readsAsValue(comma))
    return TokenHelp{Kind::kDecimalComma,
                     textDecimalComma(printable(std::string(word)), printable(comma))};
  // Each change is tried on the original word, never on top of the comma's change. "1.5D+03" is
  // tried as "1.5E+03".
  for (const char d : {'D', 'd'}) {
    const std::string exponent = changed(word, d, 'E');
    if (!exponent.empty() && readsAsValue(exponent))
      return TokenHelp{
          Kind::kFortranExponent,
          textFortranExponent(printable(std::string(word)), printable(exponent))};
  }
  return std::nullopt;
}

}  // namespace

bool looksUtf16(std::string_view word, bool fileStart) {
  if (fileStart && word.size() >= 2 &&
      (word.substr(0, 2) == "\xFF\xFE" || word.substr(0, 2) == "\xFE\xFF"))
    return true;
  // The NUL bytes at every other place, a digit among the rest.
  for (std::size_t parity = 0; parity < 2; ++parity) {
    bool nuls = word.size() >= 2, digit = false;
    for (std::size_t k = 0; k < word.size() && nuls; ++k) {
      if (k % 2 == parity)
        nuls = word[k] == '\0';
      else
        digit = digit || isDigit(word[k]);
    }
    if (nuls && digit) return true;
  }
  return false;
}

std::optional<TokenHelp> tokenHelp(std::string_view word, bool fileStart, NumberDue due,
                                   const std::string& name) {
  if (looksUtf16(word, fileStart)) return TokenHelp{Kind::kUtf16, textUtf16()};
  if (fileStart && word.substr(0, 14) == "%%MatrixMarket")
    return TokenHelp{Kind::kMatrixMarket, textMatrixMarket(name)};
  // The order and the row starts have no help of their own, so for kCount the two tests above are
  // all there is.
  switch (due) {
    case NumberDue::kValue:
      return valueHelp(word);
    case NumberDue::kColumn:
      if (fractionColumn(word))
        return TokenHelp{Kind::kFractionColumnHelp, textFractionColumnHelp()};
      return std::nullopt;
    case NumberDue::kCount:
      break;
  }
  return std::nullopt;
}
