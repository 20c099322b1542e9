#pragma once

// A figure as the windows show it, in the user's regional forms.

#include <QString>

#include "planner/regional/regional.h"

namespace torvane {

inline QString currencyText(const Regional& regional, double amount, int decimals) {
  return QString::fromStdString(regional.currencyText(amount, decimals));
}

inline QString percentText(const Regional& regional, double fraction, int decimals) {
  return QString::fromStdString(regional.percentText(fraction, decimals));
}

}  // namespace torvane
