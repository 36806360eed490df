/*
 * Builds the wording of findings, summaries and helps as plain strings and prints nothing itself.
 * A caller first gets the name of an item from one of the due functions, such as "row start 2 of
 * 4", and passes it to a text function that says what is wrong with it. Where the words found in
 * the file belong, many texts hold only the one-character mark kFound; foundText makes the quoted
 * form of such words. One table gives each Kind its name and severity by position. Apart from that
 * constant table and mark nothing is shared, so the calls need no order.
 */
#include "check/check_texts.h"

#include <charconv>

#include "texts/printable.h"

namespace {

struct KindText {
  const char* name;
  Severity severity;
};

// Indexed by the number of the Kind, so the rows must stand in the order of the enum. A row in the
// wrong place gives two kinds each other's name and severity, and still compiles.
const KindText kKinds[] = {
    {"open", Severity::kError},
    {"number", Severity::kError},
    {"too-large", Severity::kError},
    {"short-file", Severity::kError},
    {"entry-count", Severity::kError},
    {"row-start", Severity::kError},
    {"column-range", Severity::kError},
    {"banner", Severity::kError},
    {"size", Severity::kError},
    {"row-range", Severity::kError},
    {"mirror", Severity::kError},
    {"changed", Severity::kError},
    {"missing-pairs", Severity::kWarning},
    {"column-zero", Severity::kWarning},
    {"upper", Severity::kWarning},
    {"unsorted", Severity::kWarning},
    {"duplicate", Severity::kWarning},
    {"first-row-start", Severity::kWarning},
    {"trailing", Severity::kWarning},
    {"fraction-column", Severity::kWarning},
    {"underflow", Severity::kWarning},
    {"zero", Severity::kWarning},
    {"tiny", Severity::kWarning},
    {"ctrl-z", Severity::kNote},
    {"more", Severity::kNote},
    {"picture", Severity::kNote},
    {"decimal-comma", Severity::kHelp},
    {"not-finite", Severity::kHelp},
    {"fortran-exponent", Severity::kHelp},
    {"utf-16", Severity::kHelp},
    {"matrix-market", Severity::kHelp},
    {"fraction-column", Severity::kHelp},
    {"columns-from-zero", Severity::kHelp},
    {"row-starts-from-one", Severity::kHelp},
    {"upper-triangle", Severity::kHelp},
    {"both-triangles", Severity::kHelp},
    {"diagonal-among-entries", Severity::kHelp},
    {"no-diagonal-section", Severity::kHelp},
    {"no-entry-count", Severity::kHelp},
    {"count-after-order", Severity::kHelp},
};
// Compares the counts only: with a row too few, kindName and severityOf would read past the end of
// the table for the last kind.
static_assert(sizeof kKinds / sizeof *kKinds == static_cast<std::size_t>(Kind::kKinds),
              "every kind has its name");

// With these two overloads a 32-bit argument is ambiguous and does not compile, which is why
// callers widen first, as in std::uint64_t{n} or std::int64_t{c}.
std::string number(std::uint64_t value) { return std::to_string(value); }
std::string number(std::int64_t value) { return std::to_string(value); }

// "1 entry", "2 entries".
std::string counted(std::uint64_t count, const char* one, const char* many) {
  // Zero takes the plural: "0 entries".
  return number(count) + " " + (count == 1 ? one : many);
}

// k counts from 0 and is shown from 1, while row is already counted from 1 and 0 stands for an
// entry ahead of the first row start. With k = 4, entries = 10 and row = 3 the result is "entry 5
// of 10 (row 3)".
std::string entryOf(std::uint64_t k, std::int64_t entries, std::uint64_t row) {
  return "entry " + number(k + 1) + " of " + number(entries) +
         (row == 0 ? " (before row 1)" : " (row " + number(row) + ")");
}

// Entries first..last counted from 1: "entry 3", "entries 3 to 5".
std::string entryRange(std::uint64_t first, std::uint64_t last) {
  return first == last ? "entry " + number(first)
                       : "entries " + number(first) + " to " + number(last);
}

// Kept as a string because several texts begin with a literal followed by + kFound: adding a bare
// char there would move the literal's pointer instead of joining text.
const std::string kFound(1, kFoundMark);

// The shortest text that reads back as `value`.
std::string shortest(double value) {
  // Large enough for every double: the longest shortest form, such as -2.2250738585072014e-308,
  // has 24 characters. to_chars writes no terminating zero, so the string ends at the pointer it
  // returns.
  char text[32];
  return std::string(text, std::to_chars(text, text + sizeof text, value).ptr);
}

std::string cell(std::uint64_t i, std::uint64_t j) {
  return "A(" + number(i) + "," + number(j) + ")";
}

// Entry k of the entries a size line says.
std::string nthEntry(std::uint64_t k, std::uint64_t entries) {
  return "entry " + number(k + 1) + " of " + number(entries);
}

}  // namespace

const char kFoundEnd[] = "the end of the file";
const char kFoundUnread[] = "other text";
const char kFoundLineEnd[] = "the end of the line";

// The index is not checked. Kind::kKinds is the number of kinds and not a kind, so passing it here
// or to severityOf would read one row past the table.
const char* kindName(Kind kind) { return kKinds[static_cast<int>(kind)].name; }
Severity severityOf(Kind kind) { return kKinds[static_cast<int>(kind)].severity; }

// Searches from the top and stops at the first match, so "fraction-column", which two rows share,
// gives the warning and not the help. When no name matches, kind is left as it was.
bool kindNamed(const std::string& name, Kind& kind) {
  for (int k = 0; k < static_cast<int>(Kind::kKinds); ++k) {
    if (name == kKinds[k].name) {
      kind = static_cast<Kind>(k);
      return true;
    }
  }
  return false;
}

// The JSON summary uses this for its number as well, which works because to_chars writes a full
// stop as the decimal separator in every locale.
std::string shortestText(double value) { return shortest(value); }

const char* severityName(Severity severity) {
  switch (severity) {
    case Severity::kError:
      return "error";
    case Severity::kWarning:
      return "warning";
    case Severity::kHelp:
      return "help";
    // Takes in kNote, and leaves no path without a return value.
    default:
      return "note";
  }
}

// Empty bytes mean that the file ended where something was due, so a caller must not pass an empty
// string for any other case. When cut is true the dots stand outside the quotes, which keeps them
// apart from the file's own text: '12345'... is a word that went on.
std::string foundText(const std::string& bytes, bool cut) {
  if (bytes.empty()) return kFoundEnd;
  return "'" + printable(bytes) + (cut ? "'..." : "'");
}

std::string dueOrder() { return "the order"; }

std::string dueDiagonal(std::uint64_t i, std::uint32_t n) {
  return "diagonal value " + number(i) + " of " + number(std::uint64_t{n});
}

// i runs from 1 to n + 1, since there is one row start more than there are rows. n is widened
// before 1 is added, or the largest 32-bit order would wrap to 0.
std::string dueRowStart(std::uint64_t i, std::uint32_t n) {
  const std::string which =
      "row start " + number(i) + " of " + number(std::uint64_t{n} + 1);
  // The last row start equals the number of entries, so it is named by that meaning first. For n =
  // 3, i = 2 gives "row start 2 of 4" and i = 4 gives "the entry count (row start 4 of 4)".
  return i == std::uint64_t{n} + 1 ? "the entry count (" + which + ")" : which;
}

std::string dueValue(std::uint64_t k, std::int64_t entries, std::uint64_t row) {
  return "the value of " + entryOf(k, entries, row);
}

std::string dueColumn(std::uint64_t k, std::int64_t entries, std::uint64_t row) {
  return "the column of " + entryOf(k, entries, row);
}

// due is a phrase from one of the due functions, which bring their own "the" where one is needed,
// so none is added here.
std::string textNumber(const std::string& due, bool outOfRange) {
  return "expected " + due + ", found " + kFound +
         (outOfRange ? ", which is out of range" : "");
}

std::string textUnreadable(const std::string& due) {
  return "expected " + due + ", but the file cannot be read from here";
}

std::string textOpen(bool directory) {
  return directory ? "is a directory, not a matrix file" : "cannot be opened for reading";
}

std::string textOrderTooLarge(std::uint64_t n) {
  return "the order " + number(n) + " needs arrays over 4 GiB";
}

std::string textEntriesTooLarge(std::int64_t entries) {
  return "the entry count " + number(entries) + " needs arrays over 4 GiB";
}

std::string textShortFile(std::uint32_t n, std::uint64_t need, std::uint64_t left) {
  return "the order " + number(std::uint64_t{n}) + " needs at least " + number(need) +
         " more bytes for its diagonal values and row starts, but " + number(left) +
         (left == 1 ? " follows" : " follow");
}

std::string textEntryCount(std::int64_t entries, std::uint32_t n) {
  if (entries < 0) return "the entry count " + number(entries) + " is negative";
  // The cells below the diagonal are n(n - 1)/2, so 6 for n = 4. The product is taken in 64 bits,
  // where it fits for every 32-bit n; in 32 bits it would wrap from n = 65537 on and understate
  // the limit.
  const std::uint64_t cells = std::uint64_t{n} * (n > 0 ? n - 1 : 0) / 2;
  return "the entry count " + number(entries) + " is more than the " + number(cells) +
         " cells below the diagonal";
}

// For i = 2, n = 3, start = 9 and entries = 5 this reads "row start 2 of 4 is 9, outside 0 to 5,
// the entry count". Both ends are allowed values, and start is signed so that a negative one is
// shown as it was read.
std::string textRowStartOutside(std::uint64_t i, std::uint32_t n, std::int64_t start,
                                std::int64_t entries) {
  return dueRowStart(i, n) + " is " + number(start) + ", outside 0 to " +
         number(entries) + ", the entry count";
}

// Only a smaller start is worded here: two equal row starts in succession are an empty row.
std::string textRowStartDecreasing(std::uint64_t i, std::uint32_t n, std::int64_t start,
                                   std::int64_t before) {
  return dueRowStart(i, n) + " is " + number(start) +
         ", smaller than the one before it, " + number(before);
}

std::string textFirstRowStart(std::int64_t start) {
  // start must be above 0. Row starts count entries from 0, so a first start of 3 means that three
  // entries come before row 1, which are entries 1 to 3 when counted from 1; a start of 1 gives
  // "entry 1 belongs". Zero would give the empty range "entries 1 to 0", and a negative start
  // would turn into a huge number in the cast.
  const auto first = static_cast<std::uint64_t>(start);
  return "the first row start is " + number(start) + ", not 0: " + entryRange(1, first) +
         (first == 1 ? " belongs" : " belong") + " to no row";
}

// The range begins at 0 although columns count from 1, because column 0 has its own text and its
// own kind, a warning, in textColumnZero.
std::string textColumnRange(const std::string& column, std::int32_t c, std::uint32_t n) {
  return column + " is " + number(std::int64_t{c}) + ", outside 0 to " +
         number(std::uint64_t{n});
}

std::string textColumnZero(const std::string& column) {
  return column + " is 0: columns count from 1";
}

// row is the row the entry belongs to, and a column equal to it lies on the diagonal. In row 5 the
// columns 1 to 4 are below the diagonal, hence "a column below 5".
std::string textUpper(const std::string& column, std::int32_t c, std::uint64_t row) {
  return column + " is " + number(std::int64_t{c}) +
         ", on or above the diagonal: expected a column below " + number(row);
}

// before is the column of the previous entry in the same row; an equal one is worded by
// textDuplicate instead.
std::string textUnsorted(const std::string& column, std::int32_t c, std::int32_t before) {
  return column + " is " + number(std::int64_t{c}) +
         ", smaller than the one before it in the row, " + number(std::int64_t{before});
}

std::string textDuplicate(const std::string& column, std::int32_t c) {
  return column + " is " + number(std::int64_t{c}) +
         ", the same as the one before it in the row";
}

// read counts the complete pairs and must be less than entries. valueAlone says that the text
// ended between a value and its column. reported is how many of the wholly missing pairs a run
// reports as stored zeros. With read = 7, entries = 10 and reported = 3 the text is "the text ends
// after 7 of 10 entries: entries 8 to 10 read as 0.0 in column 0, and a run reports each as a
// stored zero".
std::string textMissingPairs(std::uint64_t read, std::int64_t entries, bool valueAlone,
                             std::uint64_t reported) {
  const auto all = static_cast<std::uint64_t>(entries);
  std::string text =
      "the text ends after " + number(read) + " of " + counted(all, "entry", "entries");
  // The first entry without a value, counted from 1. When entry 8 has its value but no column, it
  // is described on its own and next moves on to 9.
  std::uint64_t next = read + 1;
  if (valueAlone) {
    text += " and the value of entry " + number(next) + ", whose column reads 0";
    ++next;
  }
  // Reached when the last entry alone lacks its column: with read = 9 of 10, next is now 11. Going
  // on would describe the range "entries 11 to 10".
  if (next > all) return text;
  text += (valueAlone ? "; " : ": ") + entryRange(next, all) +
          (next == all ? " reads" : " read") + " as 0.0 in column 0";
  // Does not count an entry whose value was read, so reported must leave it out too. Here missing
  // is at least 1, and reported may not exceed it, or the subtraction in the last return would
  // wrap.
  const std::uint64_t missing = all - next + 1;
  if (reported == missing)
    return text + ", and a run reports " + (missing == 1 ? "it" : "each") +
           " as a stored zero";
  // With none reported, all the missing entries lie before the first row start and so belong to no
  // row. The last return is the mixed case: 3 missing and 2 reported gives "each as a stored zero
  // but the 1 before the first row start".
  if (reported == 0)
    return text + ", before the first row start: a run " +
           (missing == 1 ? "does not report it" : "reports none of them");
  return text + ", and a run reports each as a stored zero but the " +
         number(missing - reported) + " before the first row start";
}

std::string textTrailing(std::int64_t entries) {
  // Without entries there is no last one to name, and the row starts are the last thing read.
  const std::string last = entries == 0 ? "the row starts, with no entries"
                                        : "the last entry, entry " + number(entries);
  return "expected nothing more after " + last + ", found " + kFound +
         ": is the entry count too small?";
}

std::string textUnderflow(const std::string& value) {
  return value + " is written as not zero but is too small for a double: it reads as 0.0";
}

// A column written 1.0 reads as the integer 1 and leaves ".0", which then reads as the next value.
// The pairs "3.5 1.0 4.5 2.0" thus come out as 3.5 in column 1, 0.0 in column 4 and 0.5 in column
// 2, so one such column shifts everything after it.
std::string textFractionColumn(const std::string& column) {
  return column + " is written as " + kFound +
         ", with a fraction or an exponent: a run reads its whole part as the column and "
         "the rest as the value of the next entry";
}

// This help and those below put the words and names in just as they are passed, without printable,
// so making them fit to show is up to the caller.
std::string textDecimalComma(const std::string& word, const std::string& changed) {
  return "the decimal separator is a full stop: write '" + word + "' as '" + changed +
         "'";
}

std::string textNotFinite(const std::string& word) {
  return "values are finite numbers, and '" + word +
         "' is none: write the value the matrix holds there";
}

std::string textFortranExponent(const std::string& word, const std::string& changed) {
  return "write the exponent with E: '" + word + "' as '" + changed + "'";
}

std::string textUtf16() {
  return "the file is UTF-16 text: save it as UTF-8 or plain text";
}

std::string textMatrixMarket(const std::string& name) {
  return "it is a Matrix Market file: tritable --convert " + name +
         " filematr.dat makes the matrix file of it";
}

std::string textFractionColumnHelp() {
  return "columns are whole numbers: the file's writer wrote floats for integers (as "
         "np.savetxt does by default); write each column as an integer, 1 for 1.0";
}

std::string textZero(std::uint64_t row, std::int64_t column) {
  return "the stored value of A(" + number(row) + "," + number(column) + ") is zero";
}

// The value found goes where the mark is, and tiny is the limit it was held against. The limit is
// inclusive and concerns the size without the sign, hence "at most" and "in size".
std::string textTiny(std::uint64_t row, std::int64_t column, double tiny) {
  return "the stored value of A(" + number(row) + "," + number(column) + ") is " +
         kFound + ": not zero, but at most " + shortest(tiny) + " in size";
}

// after is used only when sizeKnown is true; a caller that cannot tell the size may pass any
// number.
std::string textCtrlZ(bool sizeKnown, std::uint64_t after) {
  if (!sizeKnown) return "the text ends at this Ctrl-Z: what follows it is not read";
  return "the text ends at this Ctrl-Z: the " + counted(after, "byte", "bytes") +
         (after == 1 ? " after it is" : " after it are") + " not read";
}

// Shows the name from the table in brackets: 12 further stored zeros give "12 more [zero] not
// shown".
std::string textMore(std::uint64_t more, Kind kind) {
  return number(more) + " more [" + kindName(kind) + "] not shown";
}

// The wording for Matrix Market files begins here. Their entries state their own row, so they are
// named by nthEntry, without the row that entryOf adds.
std::string dueBanner(const char* word) { return std::string("the ") + word; }

std::string dueSize(const char* what) { return std::string("the number of ") + what; }

std::string dueEntry(const char* part, std::uint64_t k, std::uint64_t entries) {
  return std::string("the ") + part + " of " + nthEntry(k, entries);
}

std::string textBanner(const std::string& due) {
  return "expected " + due + " in the banner, found " + kFound;
}

std::string textNotReal() {
  return "the banner says " + kFound +
         ", which means complex values: a matrix file holds real values";
}

std::string textPatternArray() {
  return "the field " + kFound +
         " goes with the format 'coordinate' only: an array gives every value";
}

std::string textNotSquare(std::uint64_t rows, std::uint64_t columns) {
  return "the matrix has " + counted(rows, "row", "rows") + " and " +
         counted(columns, "column", "columns") + ": a matrix file holds a square matrix";
}

// Here 0 is outside the range, unlike in textColumnRange: Matrix Market indices count from 1 and
// there is no milder text for a zero.
std::string textIndexRange(const std::string& index, std::uint64_t value,
                           std::uint32_t n) {
  return index + " is " + number(value) + ", outside 1 to " + number(std::uint64_t{n});
}

std::string textEndOfLine(std::uint64_t k, std::uint64_t entries) {
  return "expected the end of the line after " + nthEntry(k, entries) + ", found " +
         kFound;
}

std::string textFewerEntries(std::uint64_t read, std::uint64_t entries) {
  return "the file ends after " + counted(read, "entry", "entries") +
         ", but the size line says " + number(entries);
}

std::string textMoreEntries(std::uint64_t entries) {
  return "expected the end of the file after the " +
         counted(entries, "entry", "entries") + " the size line says, found " + kFound;
}

// To be called only for j > i, or for i == j when skew is true, because anything else falls
// through to "above the diagonal". A skew-symmetric matrix has only zeros on its diagonal, so its
// file leaves the diagonal out, while a symmetric file holds it.
std::string textAbove(std::uint64_t k, std::uint64_t entries, std::uint64_t i,
                      std::uint64_t j, bool skew) {
  const std::string what = nthEntry(k, entries) + " is " + cell(i, j);
  if (skew && i == j)
    return what + ", on the diagonal: a skew-symmetric file holds the part below it";
  return what + ", above the diagonal: a " + (skew ? "skew-symmetric" : "symmetric") +
         " file holds the part below it";
}

std::string textMirror(std::uint64_t k, std::uint64_t entries, std::uint64_t i,
                       std::uint64_t j, double value, const double* mirror) {
  // mirror is null when the cell on the other side is not in the file, which is a different fault
  // from a value that differs. With A(1,3) = 2.5 and *mirror = 2 the text ends the comparison in
  // "A(3,1) = 2". The shortest form tells any two different doubles apart, so values that differ
  // in the last bit do not look equal here.
  const std::string below = mirror == nullptr ? cell(j, i) + ", which is not given"
                                              : cell(j, i) + " = " + shortest(*mirror);
  return nthEntry(k, entries) + " is " + cell(i, j) + " = " + shortest(value) +
         ", above the diagonal, and does not mirror " + below +
         ": a matrix file holds the lower triangle (--lower leaves the entries above "
         "out)";
}

// i and j are shown as they are, counted from 1, but k counts from 0: k = 6 is "entry 7".
// textGivenFirst words the earlier place of such a cell in the same way.
std::string textGivenAgain(std::uint64_t i, std::uint64_t j, std::uint64_t k,
                           std::uint64_t entries) {
  return cell(i, j) + " is given again, as " + nthEntry(k, entries) +
         ": a cell holds one value";
}

std::string textGivenFirst(std::uint64_t i, std::uint64_t j, std::uint64_t k,
                           std::uint64_t entries) {
  return cell(i, j) + " is given first here, as " + nthEntry(k, entries);
}

std::string textChanged() { return "changed while it was read: convert it again"; }

// Says only that the row holds the column already, not that it came just before as textDuplicate
// does, so it also fits a row whose columns are not in order.
std::string textRepeated(const std::string& column, std::int32_t c) {
  return column + " is " + number(std::int64_t{c}) +
         ", which its row holds already: Matrix Market holds a cell once";
}

std::string textConverted(const std::string& out, const std::string& in, std::uint32_t n,
                          std::uint64_t entries, std::uint64_t zeros, bool pattern,
                          std::uint64_t diagonalNotGiven, std::uint64_t leftOut) {
  // The parenthesis opened here is closed in the last return, so a further clause must be added in
  // between. The stored zeros are given even when there are none, whereas the later clauses appear
  // only when they apply: "(order 3, 2 entries, 0 stored zeros; a pattern: every value 1.0)".
  std::string text = out + ": converted from " + in + " (order " +
                     number(std::uint64_t{n}) + ", " +
                     counted(entries, "entry", "entries") + ", " +
                     counted(zeros, "stored zero", "stored zeros");
  if (pattern) text += "; a pattern: every value 1.0";
  if (diagonalNotGiven > 0)
    text += "; " + counted(diagonalNotGiven, "diagonal value", "diagonal values") +
            " not given: 0.0";
  if (leftOut > 0)
    text += "; " + counted(leftOut, "entry", "entries") + " above the diagonal left out";
  return text + ")";
}

std::string textColumnsFromZero() {
  return "every column looks one less than it should be: columns count from 1; add 1 to "
         "every column";
}

// Two rows with 2 and 1 entries have the starts 0, 2, 3; counted from one they are written 1, 3,
// 4, and the last no longer equals the entry count of 3.
std::string textRowStartsFromOne() {
  return "every row start looks one more than it should be: entries count from 0 in "
         "the row starts, the last being the entry count; subtract 1 from every row "
         "start";
}

// The arrays of a lower triangle stored by columns, when read as rows, give each entry with its
// row and column exchanged. That puts it above the diagonal just as a real upper triangle does,
// and exchanging i and j puts both right.
std::string textUpperTriangle() {
  return "every entry lies above the diagonal: the upper triangle, or the arrays of a "
         "lower triangle stored by columns; write each entry A(i,j) as A(j,i), in rows";
}

std::string textBothTriangles() {
  return "the entries above the diagonal mirror those below it: a matrix file holds "
         "the lower triangle; leave out every entry above the diagonal";
}

std::string textDiagonalAmongEntries() {
  return "the entries on the diagonal repeat the diagonal values: the pairs hold the "
         "entries below the diagonal; leave out every entry on the diagonal";
}

std::string textNoDiagonalSection(std::uint32_t n) {
  return "the diagonal section is left out: the " + number(std::uint64_t{n}) +
         " diagonal values follow the order; put them after the order";
}

// entries is the number the reader is told to insert. For n = 3 and entries = 5 the text speaks of
// 4 row starts and asks for 5 after row start 3.
std::string textNoEntryCount(std::uint32_t n, std::uint64_t entries) {
  return "the entry count is left out: " + number(std::uint64_t{n} + 1) +
         " row starts follow the diagonal, the last the entry count; put the entry "
         "count, " +
         number(entries) + ", after row start " + number(std::uint64_t{n});
}

std::string textCountAfterOrder() {
  return "the number after the order is not part of a matrix file: the diagonal values "
         "follow the order; leave out the number after the order";
}

std::string textNoPicture() { return "no picture of a file with errors"; }

std::string textChecking(const std::string& name) { return "checking " + name; }

// Meant for a file without errors, as checkOne uses it: entries is then not negative and the cast
// below keeps its value.
std::string textSummary(std::uint32_t n, std::int64_t entries, std::uint64_t zeros,
                        std::uint64_t bandwidth, std::uint64_t profile,
                        std::uint64_t negatives, double tiny, std::uint64_t tinies) {
  std::string text =
      "order " + number(std::uint64_t{n}) + ", " +
      counted(static_cast<std::uint64_t>(entries), "entry", "entries") + ", " +
      counted(zeros, "stored zero", "stored zeros") + ", bandwidth " + number(bandwidth) +
      ", profile " + number(profile) + ", " +
      counted(negatives, "negative diagonal value", "negative diagonal values");
  // A limit of 0 means that tiny values were not asked for, so their count is left out rather than
  // shown as 0. jsonSummary tests the same condition, and the two should change together.
  if (tiny > 0.0)
    text += ", " + counted(tinies, "tiny value", "tiny values") + " (at most " +
            shortest(tiny) + ")";
  return text;
}

std::string textCounts(std::uint64_t errors, std::uint64_t warnings) {
  return counted(errors, "error", "errors") + ", " +
         counted(warnings, "warning", "warnings");
}
