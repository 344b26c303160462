/*
 * Turns argv into an Arguments object by a program's table of options and operands, and writes the
 * usage, help and version texts from the same table. parseArguments first answers --help or
 * --version standing alone, then hands the rest to an ArgumentParser, which sorts each argument
 * into options or operands and checks the operand count after the last one. The first refusal ends
 * the parse with one message on `err` and exit code 2. Names and values are kept as views, so argv
 * and the table must outlive the result.
 */
#include "common/arguments.h"

#include <algorithm>

#include "common/visible_text.h"

#ifndef STATS_VERSION
// This and the two macros below must be string literals: versionText joins them to its text by
// placing them side by side.
#define STATS_VERSION "0"
#endif
#ifndef STATS_COPYRIGHT
#define STATS_COPYRIGHT ""
#endif
#ifndef STATS_LICENSE
#define STATS_LICENSE ""
#endif

namespace common {
namespace {

// "--csv[=de]", "--seed S", "--help".
std::string optionForm(const OptionDefinition& o) {
  std::string form = "--";
  form += o.name;
  switch (o.value) {
    case OptionDefinition::Value::none:
      break;
    case OptionDefinition::Value::optional:
      form += "[=";
      form += o.valueName;
      form += "]";
      break;
    case OptionDefinition::Value::required:
      form += " ";
      form += o.valueName;
      break;
  }
  return form;
}

bool isUnsigned64(std::string_view text) {
  // 2^64-1 has 20 digits, so longer text is refused unread, leading zeros included.
  if (text.empty() || text.size() > 20) return false;
  std::uint64_t value = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return false;
    const auto digit = static_cast<std::uint64_t>(c - '0');
    // Tests before multiplying, because unsigned arithmetic would wrap silently. With value
    // 1844674407370955161 a last digit 5 passes (the limit is that same number), while a 6 lowers
    // the limit to 1844674407370955160 and is refused.
    if (value > (UINT64_MAX - digit) / 10) return false;
    value = value * 10 + digit;
  }
  return true;
}

// Checks nothing itself: call it only on text that isUnsigned64 has accepted.
std::uint64_t toUnsigned64(std::string_view text) {
  std::uint64_t value = 0;
  for (char c : text) value = value * 10 + static_cast<std::uint64_t>(c - '0');
  return value;
}

// A negative number stands as an operand, not as an option.
bool looksLikeNumber(std::string_view arg) {
  // "-5" and "-.5" pass. Only the first two characters count, so "-5x" becomes an operand too and
  // its syntax is left to the program.
  return arg.size() >= 2 && arg[0] == '-' && ((arg[1] >= '0' && arg[1] <= '9') || arg[1] == '.');
}

}  // namespace

bool Arguments::has(std::string_view option) const { return value(option).has_value(); }

std::optional<std::string_view> Arguments::value(std::string_view option) const {
  // Searched from the back, so that with "--seed=1 --seed=2" the 2 counts.
  for (auto it = options_.rbegin(); it != options_.rend(); ++it)
    if (it->name == option) return it->value;
  return std::nullopt;
}

std::optional<std::uint64_t> Arguments::number(std::string_view option) const {
  const auto text = value(option);
  // An absent option and a value that is no number both give nullopt; has() tells them apart.
  if (!text || !isUnsigned64(*text)) return std::nullopt;
  return toUnsigned64(*text);
}

std::string usageLine(const CommandLineDefinition& definition) {
  std::string line = "Aufruf: ";
  line += definition.program;
  if (!definition.options.empty()) line += " [OPTION]...";
  // Without its operands the program runs its dialog.
  if (!definition.operands.empty()) {
    line += " [";
    for (const OperandDefinition& operand : definition.operands) {
      // The loop variable is a reference into the table, so comparing addresses finds the first
      // operand, which gets no blank before it.
      if (&operand != &definition.operands.front()) line += ' ';
      line += operand.name;
    }
    line += ']';
  }
  line += '\n';
  return line;
}

std::string helpText(const CommandLineDefinition& definition) {
  std::string text = usageLine(definition);
  // The summary and the examples bring their own last line end; the "\n" that opens the next
  // heading then makes the blank line.
  text += definition.summary;
  // GNU layout: short options in column 3, long ones in column 7, the help
  // behind them.
  const auto entry = [&text](std::string form, std::string_view help) {
    // Pads to 20 characters, or by two blanks if the form is longer than 18. "-h, --help" has 10
    // and gets 10 blanks, so with the two in front its help starts in column 23.
    form.resize(std::max<std::size_t>(form.size() + 2, 20), ' ');
    text += "  " + form;
    text += help;
    text += '\n';
  };
  if (!definition.operands.empty()) {
    text += "\nOperanden (alle oder keiner; ohne sie führt das Programm seinen Dialog):\n";
    for (const OperandDefinition& operand : definition.operands) entry(std::string(operand.name), operand.help);
  }
  text += "\nOptionen:\n";
  for (const OptionDefinition& o : definition.options) entry("    " + optionForm(o), o.help);
  entry("-h, --help", "diese Hilfe ausgeben und beenden");
  entry("    --version", "Version, Copyright und Lizenz ausgeben und beenden");
  entry("    --", "beendet die Optionen: alles danach ist ein Operand");
  if (!definition.examples.empty()) {
    text += "\nBeispiele:\n";
    text += definition.examples;
  }
  text += "\nMehr im Handbuch: man ";
  text += definition.program;
  text += '\n';
  return text;
}

std::string versionText(std::string_view program) {
  std::string text(program);
  text +=
      " " STATS_VERSION
      "\n"
      "Copyright (c) " STATS_COPYRIGHT
      "\n"
      "Lizenz " STATS_LICENSE " (SPDX-License-Identifier: " STATS_LICENSE "): <https://spdx.org/licenses/" STATS_LICENSE
      ".html>\n"
      "Dies ist freie Software: Sie dürfen sie ändern und weitergeben.\n"
      "Es gibt keine Garantie, soweit das Gesetz es zulässt.\n";
  return text;
}

// Serves one parse: it holds references to the table and the writer, and fills the private lists
// of Arguments as its friend.
struct ArgumentParser {
  const CommandLineDefinition& definition;
  TextWriter& err;
  Arguments arguments;

  const OptionDefinition* find(std::string_view name) const {
    for (const OptionDefinition& o : definition.options)
      if (o.name == name) return &o;
    return nullptr;
  }

  // Returns false so that a caller can report and give up in one return statement.
  bool refuse(const std::string& message) {
    err << definition.program << ": " << message << " (Hilfe mit --help)\n";
    return false;
  }

  bool checkValue(const OptionDefinition& o, std::string_view value) {
    switch (o.kind) {
      case OptionDefinition::Kind::text:
        return true;
      case OptionDefinition::Kind::unsigned64:
        if (isUnsigned64(value)) return true;
        return refuse("--" + std::string(o.name) + " braucht eine ganze Zahl von 0 bis 18446744073709551615, nicht \"" +
                      visibleText(value) + "\"");
      case OptionDefinition::Kind::choice:
        // An empty value is how an optional choice given bare, such as --csv, arrives here;
        // "--csv=" was refused in longOption.
        if (value.empty() || std::find(o.choices.begin(), o.choices.end(), value) != o.choices.end()) return true;
        return refuse("unbekannter Wert \"" + visibleText(value) + "\" für --" + std::string(o.name));
    }
    return false;
  }

  // One long option at argv[i]; may take the next argument as its value.
  bool longOption(int argc, const char* const* argv, int& i) {
    const std::string_view arg = argv[i];
    const std::string_view body = arg.substr(2);
    const std::size_t equals = body.find('=');
    // Without "=" the position is npos and the name is the whole body; "--seed=5" gives "seed".
    const std::string_view name = body.substr(0, equals);
    // Reached when either stands behind another argument or carries a value, as in "--help=x";
    // parseArguments has answered the plain first one.
    if (name == "help" || name == "version") return refuse(visibleText(arg) + " steht allein");
    const OptionDefinition* o = find(name);
    if (!o) return refuse("unbekannte Option \"" + visibleText(arg) + "\"");
    std::string_view value;
    if (equals != std::string_view::npos) {
      if (o->value == OptionDefinition::Value::none)
        return refuse("--" + std::string(name) + " nimmt keinen Wert, nicht \"" + visibleText(arg) + "\"");
      value = body.substr(equals + 1);
      if (o->value == OptionDefinition::Value::optional && value.empty())
        return refuse("unbekannter Wert \"\" für --" + std::string(name));
    } else if (o->value == OptionDefinition::Value::required) {
      if (i + 1 >= argc) return refuse("--" + std::string(name) + " braucht einen Wert " + std::string(o->valueName));
      // Advances the caller's loop index, so parse does not read the value again as an argument.
      // The next argument is taken whatever it looks like: "--seed --csv" makes "--csv" the value,
      // which the check of an unsigned64 option then refuses.
      value = argv[++i];
    }
    if (!checkValue(*o, value)) return false;
    arguments.options_.push_back({o->name, value});
    return true;
  }

  bool parse(int argc, const char* const* argv) {
    bool optionsEnded = false;
    for (int i = 1; i < argc; ++i) {
      const std::string_view arg = argv[i];
      // These tests must come before those for options: after "--" even "--csv" is an operand, and
      // "-5" would otherwise be refused as unknown.
      if (optionsEnded || arg == "-" || arg.empty() || arg[0] != '-' || looksLikeNumber(arg)) {
        arguments.operands_.push_back(arg);
      } else if (arg == "--") {
        optionsEnded = true;
      } else if (arg.starts_with("--")) {
        if (!longOption(argc, argv, i)) return false;
      } else {
        return refuse("unbekannte Option \"" + visibleText(arg) + "\"");
      }
    }
    const std::size_t count = arguments.operands_.size();
    if (definition.operands.empty() && count > 0)
      return refuse("unbekanntes Argument \"" + visibleText(arguments.operands_.front()) + "\"");
    // With the operands N and P, a lone "10" is refused, while no operand at all leads to the
    // dialog.
    if (count != 0 && count != definition.operands.size()) {
      err << usageLine(definition);
      return false;
    }
    if (count == 0) {
      // Has to wait until all arguments are read, since operands may follow the options. find
      // cannot return null here: each stored name came from the table.
      for (const auto& given : arguments.options_) {
        if (!find(given.name)->withDialog)
          return refuse("--" + std::string(given.name) + " gilt nur zusammen mit den Operanden");
      }
    }
    return true;
  }
};

ParsedArguments parseArguments(int argc, const char* const* argv, const CommandLineDefinition& definition,
                               TextWriter& out, TextWriter& err) {
  ParsedArguments result;
  if (argc >= 2) {
    const std::string_view first = argv[1];
    const bool help = first == "--help" || first == "-h";
    if (help || first == "--version") {
      if (argc > 2) {
        err << definition.program << ": " << first << " steht allein, nicht mit \"" << visibleText(argv[2]) << "\"\n";
        result.exitCode = 2;
        return result;
      }
      if (help)
        out << helpText(definition);
      else
        out << versionText(definition.program);
      // Comes before failed() is asked, so that the exit code also covers the last of the output.
      out.flush();
      // An answer that did not reach its reader is no success.
      result.exitCode = out.failed() ? 1 : 0;
      return result;
    }
  }
  ArgumentParser parser{definition, err, {}};
  if (!parser.parse(argc, argv)) {
    result.exitCode = 2;
    return result;
  }
  // exitCode stays unset, which tells the caller to go on with the program.
  result.arguments = std::move(parser.arguments);
  return result;
}

}  // namespace common
