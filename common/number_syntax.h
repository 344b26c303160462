// The grammars of typed numbers, as pure functions on one token (the
// characters up to the next blank or control character). The console's
// number input and the programs' arguments both read numbers by them.
#pragma once

#include <cstdint>
#include <optional>

#include "arith.h"
#include "text.h"

namespace common {

// An integer: optional sign, then decimal digits or "$" and hexadecimal
// digits, 32-bit signed; a hexadecimal number gives its 32 bits as they
// stand. Empty for a malformed token or one beyond 32 bits.
std::optional<std::int32_t> parseInteger(TextView token);

// A real: optional sign, digits, optional "." with at least one digit,
// optional "E" or "e" with an optional sign and digits.
bool isRealSyntax(TextView token);

// The extended real nearest to a token of real syntax: infinite when it is
// beyond the range, zero (or the nearest value) below it.
Extended realValue(TextView token);

}  // namespace common
