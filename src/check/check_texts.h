#pragma once

#include <cstdint>
#include <string>

// Everything the check says, in one place: the kinds of finding with their
// severities, the sentences of the findings and the summary.

// A help says what mistake the findings show and what to change; it never
// changes the status nor the counts of errors and warnings.
enum class Severity : std::uint8_t { kError, kWarning, kNote, kHelp };

// The kinds, in the order their "more" notes come in.
enum class Kind : std::uint8_t {
  // Errors: exactly what makes a run refuse the file.
  kOpen,
  kNumber,
  kTooLarge,
  kShortFile,
  kEntryCount,
  kRowStart,
  kColumnRange,
  // Errors of a conversion from Matrix Market.
  kBanner,
  kSize,
  kRowRange,
  kMirror,
  kChanged,
  // Warnings: what a run accepts, but shows the file is not what was meant.
  kMissingPairs,
  kColumnZero,
  kUpper,
  kUnsorted,
  kDuplicate,
  kFirstRowStart,
  kTrailing,
  kFractionColumn,
  kUnderflow,
  kZero,
  kTiny,
  // Notes.
  kCtrlZ,
  kMore,
  kPicture,
  // Helps at a token, each right after the finding it explains.
  kDecimalComma,
  kNotFinite,
  kFortranExponent,
  kUtf16,
  kMatrixMarket,
  kFractionColumnHelp,
  // Helps: a whole-file mistake, named only where the file, changed as the
  // help says, has no error and no structural warning (mistakes.h).
  kColumnsFromZero,
  kRowStartsFromOne,
  kUpperTriangle,
  kBothTriangles,
  kDiagonalAmongEntries,
  kNoDiagonalSection,
  kNoEntryCount,
  kCountAfterOrder,
  kKinds
};

const char* kindName(Kind kind);  // "column-zero"
// The kind named `name`; false when there is none.
bool kindNamed(const std::string& name, Kind& kind);
Severity severityOf(Kind kind);
const char* severityName(Severity severity);  // "warning"

// Where the text found at a finding's place goes in its sentence.
constexpr char kFoundMark = '\x01';
// The text found there, printable and quoted; or the end of the file.
std::string foundText(const std::string& bytes, bool cut);
extern const char kFoundEnd[];      // "the end of the file"
extern const char kFoundUnread[];   // for a file that cannot be read again
extern const char kFoundLineEnd[];  // "the end of the line"

// What was due where a number failed.
std::string dueOrder();
std::string dueDiagonal(std::uint64_t i, std::uint32_t n);
std::string dueRowStart(std::uint64_t i, std::uint32_t n);
// Entry k counts from 0 here and from 1 in the text; row 0 is before row 1.
std::string dueValue(std::uint64_t k, std::int64_t entries, std::uint64_t row);
std::string dueColumn(std::uint64_t k, std::int64_t entries, std::uint64_t row);

// The sentences; kFoundMark stands for the text found.
std::string textNumber(const std::string& due, bool outOfRange);
std::string textUnreadable(const std::string& due);
std::string textOpen(bool directory);
std::string textOrderTooLarge(std::uint64_t n);
std::string textEntriesTooLarge(std::int64_t entries);
std::string textShortFile(std::uint32_t n, std::uint64_t need, std::uint64_t left);
std::string textEntryCount(std::int64_t entries, std::uint32_t n);
std::string textRowStartOutside(std::uint64_t i, std::uint32_t n, std::int64_t start,
                                std::int64_t entries);
std::string textRowStartDecreasing(std::uint64_t i, std::uint32_t n, std::int64_t start,
                                   std::int64_t before);
std::string textFirstRowStart(std::int64_t start);
std::string textColumnRange(const std::string& column, std::int32_t c, std::uint32_t n);
std::string textColumnZero(const std::string& column);
std::string textUpper(const std::string& column, std::int32_t c, std::uint64_t row);
std::string textUnsorted(const std::string& column, std::int32_t c, std::int32_t before);
std::string textDuplicate(const std::string& column, std::int32_t c);
// `reported` of the pairs not read lie in a row, and a run reports them.
std::string textMissingPairs(std::uint64_t read, std::int64_t entries, bool valueAlone,
                             std::uint64_t reported);
std::string textTrailing(std::int64_t entries);
std::string textUnderflow(const std::string& value);
// A column followed, with no whitespace, by the fraction or exponent that a
// run reads as the next value.
std::string textFractionColumn(const std::string& column);
std::string textZero(std::uint64_t row, std::int64_t column);
// A value of at most `tiny` in size, not zero.
std::string textTiny(std::uint64_t row, std::int64_t column, double tiny);
std::string textCtrlZ(bool sizeKnown, std::uint64_t after);
std::string textMore(std::uint64_t more, Kind kind);
// With --picture, of a file with errors.
std::string textNoPicture();

// The helps at a token: `word` as it was written, `changed` as the help
// would have it, both printable.
std::string textDecimalComma(const std::string& word, const std::string& changed);
std::string textNotFinite(const std::string& word);
std::string textFortranExponent(const std::string& word, const std::string& changed);
std::string textUtf16();
std::string textMatrixMarket(const std::string& name);  // the file's, printable
std::string textFractionColumnHelp();

// What the progress line says while a file is checked: `name` as it is printed.
std::string textChecking(const std::string& name);

// What a conversion from Matrix Market says; entries count from 0 here and
// from 1 in the text, against the entries the size line says.
std::string dueBanner(const char* word);  // "the format 'coordinate' or 'array'"
std::string dueSize(const char* what);    // "the number of rows"
std::string dueEntry(const char* part, std::uint64_t k, std::uint64_t entries);
std::string textBanner(const std::string& due);
std::string textNotReal();
std::string textPatternArray();
std::string textNotSquare(std::uint64_t rows, std::uint64_t columns);
std::string textIndexRange(const std::string& index, std::uint64_t value,
                           std::uint32_t n);
std::string textEndOfLine(std::uint64_t k, std::uint64_t entries);
std::string textFewerEntries(std::uint64_t read, std::uint64_t entries);
std::string textMoreEntries(std::uint64_t entries);
std::string textAbove(std::uint64_t k, std::uint64_t entries, std::uint64_t i,
                      std::uint64_t j, bool skew);
std::string textMirror(std::uint64_t k, std::uint64_t entries, std::uint64_t i,
                       std::uint64_t j, double value, const double* mirror);
std::string textGivenAgain(std::uint64_t i, std::uint64_t j, std::uint64_t k,
                           std::uint64_t entries);
std::string textGivenFirst(std::uint64_t i, std::uint64_t j, std::uint64_t k,
                           std::uint64_t entries);
std::string textChanged();
// And from a matrix file: a cell its row holds already.
std::string textRepeated(const std::string& column, std::int32_t c);

// The line a conversion ends with: OUT, what it was converted from, and what
// it holds.
std::string textConverted(const std::string& out, const std::string& in, std::uint32_t n,
                          std::uint64_t entries, std::uint64_t zeros, bool pattern,
                          std::uint64_t diagonalNotGiven, std::uint64_t leftOut);

// The helps' sentences: the mistake, and what to change in the whole file.
std::string textColumnsFromZero();
std::string textRowStartsFromOne();
std::string textUpperTriangle();
std::string textBothTriangles();
std::string textDiagonalAmongEntries();
std::string textNoDiagonalSection(std::uint32_t n);
std::string textNoEntryCount(std::uint32_t n, std::uint64_t entries);
std::string textCountAfterOrder();

// The two summary lines, without the file's name; the tiny values only when
// they were looked for (`tiny` above 0).
std::string textSummary(std::uint32_t n, std::int64_t entries, std::uint64_t zeros,
                        std::uint64_t bandwidth, std::uint64_t profile,
                        std::uint64_t negatives, double tiny = 0.0,
                        std::uint64_t tinies = 0);
// The shortest text that reads back as `value`.
std::string shortestText(double value);
std::string textCounts(std::uint64_t errors, std::uint64_t warnings);
