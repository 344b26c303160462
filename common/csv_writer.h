// RFC 4180 CSV for the command line's --csv: the programs' rows as records
// for a spreadsheet.
#pragma once

#include <array>
#include <cstdint>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>

#include "common/arguments.h"
#include "common/arith.h"
#include "common/byte_sink.h"
#include "common/text.h"

namespace common {

// RFC 4180 CSV: a header row, then records, each ended by CR LF. `german`
// separates by ";" and writes a decimal comma, as German spreadsheets
// expect.
class CsvWriter {
 public:
  enum class Dialect : std::uint8_t { standard, german };
  CsvWriter(ByteSink& sink, Dialect dialect) : sink_(sink), dialect_(dialect) {}

  // A record of names (the header) or of fields written as they are.
  void row(std::initializer_list<std::string_view> names);
  // One record: the whole number `key`, then each value with 10
  // significant digits.
  void row(std::int64_t key, std::initializer_list<Extended> values);
#if !STATS_HARDWARE_EXTENDED
  // Where long double is wider than the extended real: values of the 6-byte
  // real, exact in the extended real.
  void row(std::int64_t key, std::initializer_list<long double> values);
#endif
  void row(std::int64_t key, std::int64_t value);

  char separator() const { return dialect_ == Dialect::german ? ';' : ','; }
  char decimalMark() const { return dialect_ == Dialect::german ? ',' : '.'; }

 private:
  void endRow();
  ByteSink& sink_;
  Dialect dialect_;
  std::string record_;
};

// A real with exactly `significant` significant digits: fixed notation for
// magnitudes from 1E-4 to below 10^significant, otherwise one digit before
// the mark and an exponent ("1.234567890E-615").
std::string significantDigits(Extended value, int significant, char decimalMark);
// The same from the digits of a value (`zero`: the value is 0).
std::string significantDigitsOf(const DecimalDigits& digits, bool zero, int significant, char decimalMark);
// The same text, found with 113 bits where they decide it: many times faster
// for values far below 1 (1E-4000), which the exact conversion takes through
// numbers of some thousand digits. In a file of its own, so that only a
// program that uses it carries it.
std::string quickSignificantDigits(Extended value, int significant, char decimalMark);

// The option --csv[=de] of each program, with its line of --help.
inline constexpr std::array<std::string_view, 1> csvDialectNames{"de"};
constexpr OptionDefinition csvOption(std::string_view help) {
  return {"csv", OptionDefinition::Value::optional, OptionDefinition::Kind::choice, "de", help, false, csvDialectNames};
}

// The dialect asked for by --csv (standard) or --csv=de (german); empty
// without --csv.
std::optional<CsvWriter::Dialect> csvDialect(const Arguments& arguments);

}  // namespace common
