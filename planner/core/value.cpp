/*
 * Builds and reads the number, text or empty result; asking for the wrong kind asserts and,
 * without asserts, throws std::logic_error.
 */
#include "planner/core/value.h"

#include <cassert>
#include <stdexcept>
#include <utility>

namespace torvane {

Value Value::number(double n) {
  Value v;
  v.v_ = n;
  return v;
}

Value Value::text(std::string s) {
  Value v;
  v.v_ = std::move(s);
  return v;
}

double Value::number() const {
  assert(isNumber());
  if (!isNumber()) throw std::logic_error("Value is not a number");
  return std::get<double>(v_);
}

const std::string& Value::text() const {
  assert(isText());
  if (!isText()) throw std::logic_error("Value is not a text");
  return std::get<std::string>(v_);
}

}  // namespace torvane
