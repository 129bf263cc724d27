// A float as the command log lines show it: the shortest decimal that reads back as the same value,
// never with an exponent, and without a fractional part when the value is whole.
//
//   plain_decimal(0.15F);   // "0.15"
//   plain_decimal(600.0);   // "600"
//   plain_decimal(1e-7);    // "0.0000001"
#pragma once

#include <string>

namespace tavum::app::commands::internal {

std::string plain_decimal(float value);
std::string plain_decimal(double value);

}  // namespace tavum::app::commands::internal
