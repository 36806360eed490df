#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

// A JSON document read back, for tests to hold what the program writes as
// JSON to what it writes as text: strict (RFC 8259: no trailing comma, no
// leading zero, no control character in a string, one value and only
// whitespace after it), each \u escape decoded to UTF-8. A fault throws
// JsonError with where it is.
struct JsonError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

struct JsonValue {
  enum class Type { kNull, kBool, kNumber, kString, kArray, kObject };
  Type type = Type::kNull;
  bool boolean = false;
  std::string text;  // a string's bytes, or a number as written
  std::vector<JsonValue> items;
  // An object's members in their order; a name given twice is a fault.
  std::vector<std::pair<std::string, JsonValue>> members;

  bool isNull() const { return type == Type::kNull; }
  // The member `name` of an object; throws when there is none.
  const JsonValue& operator[](const std::string& name) const;
  // The number, a whole one that fits.
  std::uint64_t whole() const;
};

JsonValue parseJson(const std::string& document);
