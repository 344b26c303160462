#include "common/posix/terminfo.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <iterator>

namespace common::posix {
namespace {

// The compiled format: six little-endian 16-bit numbers (magic, sizes of
// the names, booleans, numbers, strings and string table), the names, one
// byte per boolean, a byte to an even offset, the numbers (16-bit, or
// 32-bit after the magic 01036), then one 16-bit offset into the string
// table per string (negative: absent); the table itself is not read.
constexpr int legacyMagic = 0432;
constexpr int extendedMagic = 01036;
constexpr std::size_t headerSize = 12;
// The booleans' fixed order: bw am xsb xhp xenl eo gn hc km hs in da db
// mir msgr os eslok xt hz ul xon nxon mc5i chts nrrmc npc ndscr ccc bce.
constexpr std::size_t bceIndex = 28;
// The strings': cbt bel cr csr tbc clear el ed hpa cmdch cup.
constexpr std::size_t cursorAddressIndex = 10;

int number16(std::string_view bytes, std::size_t at) {
  return static_cast<unsigned char>(bytes[at]) | (static_cast<unsigned char>(bytes[at + 1]) << 8);
}

// The largest entry read: the compiled format's own limit is 32 KiB.
constexpr off_t maximumEntrySize = 64 * 1024;

// The file's bytes, or nothing when it cannot be opened or is not a
// regular file of at most maximumEntrySize bytes: a device (a link to
// /dev/zero) or a FIFO is never read, and opening a FIFO never waits.
std::optional<std::string> readFile(const std::string& path) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
  if (fd < 0) return std::nullopt;
  struct stat file {};
  std::optional<std::string> bytes;
  if (::fstat(fd, &file) == 0 && S_ISREG(file.st_mode) && file.st_size <= maximumEntrySize) {
    bytes.emplace();
    char buffer[4096];
    // Never more than the limit, should the file grow meanwhile.
    while (bytes->size() <= static_cast<std::size_t>(maximumEntrySize)) {
      const ssize_t got = ::read(fd, buffer, sizeof buffer);
      if (got > 0)
        bytes->append(buffer, static_cast<std::size_t>(got));
      else if (got == 0 || errno != EINTR)
        break;
    }
    if (bytes->size() > static_cast<std::size_t>(maximumEntrySize)) bytes.reset();
  }
  ::close(fd);
  return bytes;
}

std::optional<std::string> readEntry(const std::string& directory, std::string_view term) {
  const char first = term.front();
  static const char hex[] = "0123456789abcdef";
  const std::string subdirectories[] = {
      std::string(1, first),
      std::string{hex[(static_cast<unsigned char>(first) >> 4) & 0xF], hex[static_cast<unsigned char>(first) & 0xF]},
  };
  for (const std::string& sub : subdirectories) {
    if (std::optional<std::string> entry = readFile(directory + "/" + sub + "/" + std::string(term))) return entry;
  }
  return std::nullopt;
}

bool knownToEraseInBackgroundColour(std::string_view term) {
  for (std::string_view family : {"xterm", "linux", "rxvt"})
    if (term.substr(0, family.size()) == family) return true;
  return false;
}

}  // namespace

std::optional<TerminalCapabilities> capabilitiesOfEntry(std::string_view entry) {
  if (entry.size() < headerSize) return std::nullopt;
  const int magic = number16(entry, 0);
  if (magic != legacyMagic && magic != extendedMagic) return std::nullopt;
  const auto namesSize = static_cast<std::size_t>(number16(entry, 2));
  const auto booleans = static_cast<std::size_t>(number16(entry, 4));
  TerminalCapabilities capabilities;
  if (booleans > bceIndex) {
    const std::size_t at = headerSize + namesSize + bceIndex;
    if (at >= entry.size()) return std::nullopt;
    capabilities.backgroundColourErase = entry[at] == 1;
  }
  const auto numbers = static_cast<std::size_t>(number16(entry, 6));
  const auto strings = static_cast<std::size_t>(number16(entry, 8));
  std::size_t offsetsAt = headerSize + namesSize + booleans;
  offsetsAt += offsetsAt % 2;
  offsetsAt += numbers * (magic == extendedMagic ? 4 : 2);
  const std::size_t cupAt = offsetsAt + cursorAddressIndex * 2;
  if (strings <= cursorAddressIndex) {
    capabilities.cursorAddressing = false;
  } else if (cupAt + 2 <= entry.size()) {
    capabilities.cursorAddressing = number16(entry, cupAt) < 0x8000;
  }
  return capabilities;
}

std::vector<std::string> terminfoDirectories() {
  std::vector<std::string> directories;
  const char* const systemPlaces[] = {"/etc/terminfo", "/lib/terminfo", "/usr/share/terminfo"};
  if (const char* own = std::getenv("TERMINFO"); own && *own) directories.emplace_back(own);
  if (const char* home = std::getenv("HOME"); home && *home) directories.push_back(std::string(home) + "/.terminfo");
  if (const char* list = std::getenv("TERMINFO_DIRS"); list && *list) {
    std::string_view rest(list);
    for (;;) {
      const std::size_t colon = rest.find(':');
      const std::string_view member = rest.substr(0, colon);
      if (member.empty())
        directories.insert(directories.end(), std::begin(systemPlaces), std::end(systemPlaces));
      else
        directories.emplace_back(member);
      if (colon == std::string_view::npos) break;
      rest.remove_prefix(colon + 1);
    }
  }
  directories.insert(directories.end(), std::begin(systemPlaces), std::end(systemPlaces));
  return directories;
}

TerminalCapabilities terminalCapabilities(std::string_view term) {
  // A name with a slash or a leading dot could leave the directories.
  if (term.empty() || term.find('/') != std::string_view::npos || term.front() == '.') return {};
  for (const std::string& directory : terminfoDirectories())
    if (const std::optional<std::string> entry = readEntry(directory, term))
      if (const std::optional<TerminalCapabilities> capabilities = capabilitiesOfEntry(*entry)) return *capabilities;
  TerminalCapabilities family;
  family.backgroundColourErase = knownToEraseInBackgroundColour(term);
  family.cursorAddressing = term != "dumb";
  return family;
}

TerminalCapabilities capabilitiesOfTerm() {
  const char* term = std::getenv("TERM");
  return term ? terminalCapabilities(term) : TerminalCapabilities{};
}

}  // namespace common::posix
