/*
 * Reads a JSON document in one pass by recursive descent and answers lookups in the value tree
 * that comes of it. parseJson makes a Reader over the text; its document() calls value(), which
 * looks at one character to pick the reader for that kind, and object() and array() call value()
 * again for what they hold. They all move the one position at_ forward and leave it just after
 * what they took, so the caller goes on from there. The first fault throws JsonError, and no
 * partial value comes back.
 */
#include "support/json_value.h"

#include <cctype>
#include <cstdint>

namespace {

class Reader {
 public:
  explicit Reader(const std::string& text) : text_(text) {}

  JsonValue document() {
    JsonValue value = this->value();
    space();
    if (at_ != text_.size()) fail("text after the value");
    return value;
  }

 private:
  [[noreturn]] void fail(const std::string& what) const {
    throw JsonError(what + " at byte " + std::to_string(at_));
  }
  bool atEnd() const { return at_ >= text_.size(); }
  // The end reads as '\0', so the readers can test a character without an end check. string() asks
  // atEnd() all the same, as a NUL byte in the text looks no different here.
  char peek() const { return atEnd() ? '\0' : text_[at_]; }
  void space() {
    while (!atEnd() &&
           (peek() == ' ' || peek() == '\t' || peek() == '\n' || peek() == '\r'))
      ++at_;
  }
  void expect(char c) {
    if (peek() != c) fail(std::string("expected '") + c + "'");
    ++at_;
  }
  void word(const char* w, JsonValue& value, JsonValue::Type type) {
    for (const char* p = w; *p != '\0'; ++p) expect(*p);
    value.type = type;
  }

  JsonValue value() {
    space();
    JsonValue value;
    switch (peek()) {
      case '{':
        object(value);
        break;
      case '[':
        array(value);
        break;
      case '"':
        value.type = JsonValue::Type::kString;
        value.text = string();
        break;
      case 't':
        word("true", value, JsonValue::Type::kBool);
        value.boolean = true;
        break;
      case 'f':
        word("false", value, JsonValue::Type::kBool);
        break;
      case 'n':
        word("null", value, JsonValue::Type::kNull);
        break;
      default:
        // Whatever starts no other kind is tried as a number, so an empty document fails here with
        // "expected a digit".
        number(value);
    }
    return value;
  }

  void object(JsonValue& value) {
    value.type = JsonValue::Type::kObject;
    expect('{');
    space();
    if (peek() == '}') {
      ++at_;
      return;
    }
    for (;;) {
      space();
      // A name must come next, so {"a":1,} fails here, at the closing brace.
      std::string name = string();
      for (const auto& member : value.members)
        if (member.first == name) fail("member '" + name + "' given twice");
      space();
      expect(':');
      value.members.emplace_back(std::move(name), this->value());
      space();
      if (peek() == '}') break;
      expect(',');
    }
    ++at_;
  }

  void array(JsonValue& value) {
    value.type = JsonValue::Type::kArray;
    expect('[');
    space();
    if (peek() == ']') {
      ++at_;
      return;
    }
    for (;;) {
      value.items.push_back(this->value());
      space();
      if (peek() == ']') break;
      expect(',');
    }
    ++at_;
  }

  void digits() {
    if (!std::isdigit(static_cast<unsigned char>(peek()))) fail("expected a digit");
    while (std::isdigit(static_cast<unsigned char>(peek()))) ++at_;
  }

  void number(JsonValue& value) {
    const std::size_t start = at_;
    if (peek() == '-') ++at_;
    // A leading 0 ends the whole part: in 01 the number is 0 and the 1 is left over, which the
    // caller refuses.
    if (peek() == '0')
      ++at_;
    else
      digits();
    if (peek() == '.') {
      ++at_;
      digits();
    }
    if (peek() == 'e' || peek() == 'E') {
      ++at_;
      if (peek() == '+' || peek() == '-') ++at_;
      digits();
    }
    value.type = JsonValue::Type::kNumber;
    // The number stays as written, with no rounding; whole() converts it when asked.
    value.text = text_.substr(start, at_ - start);
  }

  unsigned hex4() {
    unsigned code = 0;
    for (int k = 0; k < 4; ++k) {
      const char c = peek();
      // At the end of the text c is '\0' and at_ goes one past the size; the hex test then fails,
      // so the loop does not run on.
      ++at_;
      code <<= 4;
      if (c >= '0' && c <= '9')
        code |= static_cast<unsigned>(c - '0');
      else if (c >= 'a' && c <= 'f')
        code |= static_cast<unsigned>(c - 'a' + 10);
      else if (c >= 'A' && c <= 'F')
        code |= static_cast<unsigned>(c - 'A' + 10);
      else
        fail("expected a hex digit");
    }
    return code;
  }

  static void utf8(unsigned code, std::string& out) {
    // The shortest of the four forms that holds the code is used: 0xE9 is below 0x800 and gives
    // 0xC3 0xA9.
    if (code < 0x80) {
      out += static_cast<char>(code);
    } else if (code < 0x800) {
      out += static_cast<char>(0xC0 | (code >> 6));
      out += static_cast<char>(0x80 | (code & 0x3F));
    } else if (code < 0x10000) {
      out += static_cast<char>(0xE0 | (code >> 12));
      out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (code & 0x3F));
    } else {
      out += static_cast<char>(0xF0 | (code >> 18));
      out += static_cast<char>(0x80 | ((code >> 12) & 0x3F));
      out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (code & 0x3F));
    }
  }

  std::string string() {
    expect('"');
    std::string out;
    for (;;) {
      if (atEnd()) fail("the text ends in a string");
      const char c = text_[at_++];
      if (c == '"') return out;
      if (static_cast<unsigned char>(c) < 0x20) fail("a control character in a string");
      if (c != '\\') {
        out += c;
        continue;
      }
      const char e = peek();
      ++at_;
      switch (e) {
        case '"':
        case '\\':
        case '/':
          out += e;
          break;
        case 'b':
          out += '\b';
          break;
        case 'f':
          out += '\f';
          break;
        case 'n':
          out += '\n';
          break;
        case 'r':
          out += '\r';
          break;
        case 't':
          out += '\t';
          break;
        case 'u': {
          unsigned code = hex4();
          if (code >= 0xD800 && code < 0xDC00) {
            expect('\\');
            expect('u');
            const unsigned low = hex4();
            if (low < 0xDC00 || low >= 0xE000) fail("a lone surrogate");
            // Each half carries ten bits: D83D then DE00 gives 0x10000 + (0x3D << 10) + 0x200 =
            // 0x1F600.
            code = 0x10000 + ((code - 0xD800) << 10) + (low - 0xDC00);
          } else if (code >= 0xDC00 && code < 0xE000) {
            fail("a lone surrogate");
          }
          utf8(code, out);
          break;
        }
        default:
          fail("an unknown escape");
      }
    }
  }

  // A reference, not a copy: the document must outlive the Reader, as it does in parseJson, where
  // the Reader is a temporary.
  const std::string& text_;
  std::size_t at_ = 0;
};

}  // namespace

const JsonValue& JsonValue::operator[](const std::string& name) const {
  if (type != Type::kObject) throw JsonError("not an object, for member '" + name + "'");
  for (const auto& member : members)
    if (member.first == name) return member.second;
  throw JsonError("no member '" + name + "'");
}

std::uint64_t JsonValue::whole() const {
  // Digits only, so a sign, fraction or exponent is refused even where the value is whole, as in
  // 1e3. Digits too large for stoull throw std::out_of_range, not JsonError.
  if (type != Type::kNumber || text.empty() ||
      text.find_first_not_of("0123456789") != std::string::npos)
    throw JsonError("not a whole number: " + text);
  return std::stoull(text);
}

JsonValue parseJson(const std::string& document) { return Reader(document).document(); }
