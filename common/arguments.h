// The command line of the programs, GNU style: long options from a table
// (`--csv`, `--seed=S` or `--seed S`, `--` ends the options, options and
// operands in any order), --help and --version for the person who
// installed them. Without operands a program runs its dialog; with all of
// its operands it computes straight from them.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "common/text_writer.h"

namespace common {

struct OptionDefinition {
  enum class Value : std::uint8_t {
    none,      // --csv
    optional,  // --csv or --csv=de: a value only after "="
    required,  // --seed=S or --seed S
  };
  // What a value must be; the parser refuses anything else.
  enum class Kind : std::uint8_t {
    text,
    unsigned64,  // a whole number from 0 to 2^64-1, decimal digits only
    choice,      // one of `choices`
  };
  std::string_view name;  // without the leading "--"
  Value value = Value::none;
  Kind kind = Kind::text;
  std::string_view valueName;  // "S", "TEXT", "de"
  // German, one line of --help.
  std::string_view help;
  // Also taken when the program runs its dialog; otherwise the option needs
  // the operands.
  bool withDialog = false;
  std::span<const std::string_view> choices = {};
};

struct OperandDefinition {
  std::string_view name;  // as the usage line and the messages name it
  std::string_view help;  // German, one line of --help
};

struct CommandLineDefinition {
  std::string_view program;
  // German lines of --help after the usage: what the program does.
  std::string_view summary;
  std::span<const OptionDefinition> options;
  // The operands of the command-line mode: all or none.
  std::span<const OperandDefinition> operands;
  // German lines of --help at its end.
  std::string_view examples;
};

// The options and operands of one command line, as given.
class Arguments {
 public:
  bool has(std::string_view option) const;
  // The value of the last occurrence ("" for an option given without one).
  std::optional<std::string_view> value(std::string_view option) const;
  // The value of an unsigned64 option.
  std::optional<std::uint64_t> number(std::string_view option) const;
  const std::vector<std::string_view>& operands() const { return operands_; }
  // With operands the program computes from them instead of its dialog.
  bool commandLineMode() const { return !operands_.empty(); }

 private:
  friend struct ArgumentParser;
  struct Given {
    std::string_view name;
    std::string_view value;
  };
  std::vector<Given> options_;
  std::vector<std::string_view> operands_;
};

struct ParsedArguments {
  // Set after --help or --version (0) or a refused command line (2).
  std::optional<int> exitCode;
  Arguments arguments;
};

// Parses argv by the program's table: answers --help and --version on `out`;
// refuses an unknown option, a missing or wrong value, or a wrong number of
// operands with one German line on `err` (the usage line for a wrong number
// of operands). An argument that starts with "-" and a digit or "." is an
// operand: a negative number.
ParsedArguments parseArguments(int argc, const char* const* argv, const CommandLineDefinition& definition,
                               TextWriter& out, TextWriter& err);

// "Aufruf: binomtab [OPTION]... [N P]" followed by a line end.
std::string usageLine(const CommandLineDefinition& definition);
// The whole text of --help: the usage line, what the program does, every
// operand and option, examples, where to read more.
std::string helpText(const CommandLineDefinition& definition);
// What --version prints: name and version, the copyright line, the licence.
std::string versionText(std::string_view program);

}  // namespace common
