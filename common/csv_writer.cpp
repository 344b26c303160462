/*
 * Turns rows into CSV records and reals into text with a set number of significant digits. Each
 * row function gathers its fields in `record_`; endRow then ends the record, passes it to the sink
 * in one write and empties the buffer for the next row. The dialect sets separator and decimal
 * mark together, so a decimal comma cannot split a number in two.
 */
#include "common/csv_writer.h"

#include "common/number_syntax.h"

namespace common {
std::string significantDigits(Extended value, int significant, char decimalMark) {
  return significantDigitsOf(decimalDigits(value, significant), value == 0, significant, decimalMark);
}

std::string significantDigitsOf(const DecimalDigits& d, bool zero, int significant, char decimalMark) {
  std::string digits = d.digits;
  // Fills up with zeros; surplus digits would be cut, not rounded.
  digits.resize(static_cast<std::size_t>(significant), '0');
  // The power of ten of the first digit.
  const int power = zero ? 0 : d.exponent10 - 1;
  std::string out = d.negative ? "-" : "";
  if (power >= -4 && power < significant) {
    if (power < 0) {
      out += '0';
      out += decimalMark;
      // 0.0125 has power -2: one zero follows the mark, then the digits, giving 0.01250 for four
      // significant digits.
      out.append(static_cast<std::size_t>(-power - 1), '0');
      out += digits;
    } else {
      out.append(digits, 0, static_cast<std::size_t>(power) + 1);
      // With power + 1 == significant the digits end at the units, so no mark is written: 1234 for
      // four digits.
      if (power + 1 < significant) {
        out += decimalMark;
        out.append(digits, static_cast<std::size_t>(power) + 1, std::string::npos);
      }
    }
    return out;
  }
  out += digits[0];
  if (significant > 1) {
    out += decimalMark;
    out.append(digits, 1, std::string::npos);
  }
  out += power < 0 ? "E-" : "E+";
  const int magnitude = power < 0 ? -power : power;
  // The exponent has at least two digits: E-05, but E-615.
  if (magnitude < 10) out += '0';
  out += std::to_string(magnitude);
  return out;
}

void CsvWriter::row(std::initializer_list<std::string_view> names) {
  for (std::string_view name : names) {
    if (!record_.empty()) record_ += separator();
    record_.append(name);
  }
  endRow();
}

void CsvWriter::row(std::int64_t key, std::initializer_list<Extended> values) {
  record_ = std::to_string(key);
  for (Extended value : values) {
    record_ += separator();
    record_ += significantDigits(value, 10, decimalMark());
  }
  endRow();
}

#if !STATS_HARDWARE_EXTENDED
void CsvWriter::row(std::int64_t key, std::initializer_list<long double> values) {
  record_ = std::to_string(key);
  for (long double value : values) {
    record_ += separator();
    record_ += significantDigits(Extended(value), 10, decimalMark());
  }
  endRow();
}
#endif

void CsvWriter::row(std::int64_t key, std::int64_t value) {
  record_ = std::to_string(key);
  record_ += separator();
  record_ += std::to_string(value);
  endRow();
}

void CsvWriter::endRow() {
  record_ += "\r\n";
  sink_.write(record_);
  // The row of names tells its first field by an empty record.
  record_.clear();
}

std::optional<CsvWriter::Dialect> csvDialect(const Arguments& arguments) {
  const auto value = arguments.value("csv");
  if (!value) return std::nullopt;
  return *value == "de" ? CsvWriter::Dialect::german : CsvWriter::Dialect::standard;
}

}  // namespace common
