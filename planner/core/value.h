#pragma once

#include <string>
#include <variant>

namespace torvane {

// A result that is a number, a text or nothing: FinCalc answers a number or an error text,
// GetInfo answers "Paid Off" past a payoff, unknown field codes answer empty.
class Value {
 public:
  Value() = default;
  static Value number(double n);
  static Value text(std::string s);

  bool isNumber() const { return std::holds_alternative<double>(v_); }
  bool isText() const { return std::holds_alternative<std::string>(v_); }
  bool isEmpty() const { return std::holds_alternative<std::monostate>(v_); }

  // Asserts the kind; asking a text for its number is a programming error.
  double number() const;
  const std::string& text() const;

  bool operator==(const Value&) const = default;

 private:
  std::variant<std::monostate, double, std::string> v_;
};

}  // namespace torvane
