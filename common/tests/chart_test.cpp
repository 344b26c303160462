/*
 * Checks the chart module through its public functions: the files written by writeChartFile, the
 * German typography of drawn labels, and the layout of the text chart. Nearly all input comes from
 * sampleChart, which a test then adjusts by setting a title, a subtitle or a marker. Tests that
 * write files work in a ScratchDir and look through it afterwards for leftovers. Whatever would
 * disturb the test process itself (a file size limit, another user, a fatal signal) happens in a
 * forked child, whose wait status carries the result back to the parent.
 */
#include "common/chart/chart.h"

#include <cairo.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "common/chart/chart_layout.h"
#include "common/testing/test_console.h"

namespace {

namespace fs = std::filesystem;

// Equal bars of 1/bars with their running sum as steps, so the steps climb to 1 within rounding: 4
// bars give 0.25 each and steps 0.25, 0.5, 0.75, 1. Subtitle and marker keep their defaults.
chart::ChartData sampleChart(std::size_t bars) {
  chart::ChartData data;
  data.title = "Probe";
  data.xLabel = "x";
  data.yLabel = "P";
  data.y2Label = "F";
  data.barLegend = "P(X = x)";
  data.stepLegend = "F";
  data.firstX = 3;
  double sum = 0;
  for (std::size_t i = 0; i < bars; ++i) {
    const double v = 1.0 / static_cast<double>(bars);
    sum += v;
    data.bars.push_back(v);
    data.steps.push_back(sum);
  }
  return data;
}

// Owns a directory named after the process id, so test programs running side by side do not meet.
// Two of these alive at once in one process would share the directory, and the first to end would
// delete it for both. A forked child keeps the parent's path, because the name is formed at
// construction; it must leave without running the destructor.
struct ScratchDir {
  fs::path path = fs::temp_directory_path() / ("chart_test_" + std::to_string(::getpid()));
  ScratchDir() { fs::create_directories(path); }
  ~ScratchDir() { fs::remove_all(path); }
  // Counts direct entries only; what lies in a subdirectory is not seen.
  std::size_t entries() const { return static_cast<std::size_t>(std::distance(fs::directory_iterator(path), {})); }
};

// The ending is matched without regard to case and belongs to the last path component, hence no
// format for "x.png/f". A name that is nothing but an ending, "./.svg", still counts, although
// std::filesystem's extension() would report none for it.
TEST(ChartFormat, FollowsTheFileNameEnding) {
  const std::pair<const char*, std::optional<chart::ChartFormat>> cases[] = {
      {"a.svg", chart::ChartFormat::svg},
      {"dir/b.PDF", chart::ChartFormat::pdf},
      {"c.Png", chart::ChartFormat::png},
      {"d.txt", std::nullopt},
      {"e", std::nullopt},
      {"x.png/f", std::nullopt},
      {"./.svg", chart::ChartFormat::svg},
  };
  for (const auto& [name, format] : cases) EXPECT_EQ(chart::chartFormatFor(name), format) << name;
}

TEST(ChartFile, EachFormatIsWhatItsNameSays) {
  ScratchDir dir;
  const auto data = sampleChart(21);
  ASSERT_EQ(chart::writeChartFile(data, dir.path / "c.svg", chart::ChartFormat::svg), 0);
  ASSERT_EQ(chart::writeChartFile(data, dir.path / "c.pdf", chart::ChartFormat::pdf), 0);
  ASSERT_EQ(chart::writeChartFile(data, dir.path / "c.png", chart::ChartFormat::png), 0);
  EXPECT_EQ(dir.entries(), 3u);  // no temporary file left beside them

  const std::string svg = common::testing::readWholeFile(dir.path / "c.svg");
  // rfind with position 0 tries the start of the text alone, so this is a "begins with" test.
  EXPECT_EQ(svg.rfind("<?xml", 0), 0u);
  EXPECT_NE(svg.find("<svg"), std::string::npos);
  EXPECT_NE(svg.find("width=\"800pt\""), std::string::npos);
  EXPECT_NE(svg.find("height=\"500pt\""), std::string::npos);
  EXPECT_NE(svg.find("</svg>"), std::string::npos);

  const std::string pdf = common::testing::readWholeFile(dir.path / "c.pdf");
  EXPECT_EQ(pdf.rfind("%PDF-", 0), 0u);
  EXPECT_NE(pdf.find("%%EOF"), std::string::npos);

  const std::string png = common::testing::readWholeFile(dir.path / "c.png");
  ASSERT_GT(png.size(), 24u);
  EXPECT_EQ(png.substr(0, 8), std::string("\x89PNG\r\n\x1a\n", 8));
  // Decoding the picture with cairo proves more than the signature does. A file cairo can't read
  // gives an error surface of width 0, so the expectations fail instead of crashing.
  cairo_surface_t* image = cairo_image_surface_create_from_png((dir.path / "c.png").c_str());
  EXPECT_EQ(cairo_image_surface_get_width(image), chart::pngWidth);
  EXPECT_EQ(cairo_image_surface_get_height(image), chart::pngHeight);
  cairo_surface_destroy(image);
}

TEST(ChartFile, FailureLeavesNoFile) {
  ScratchDir dir;
  // The parent directory doesn't exist and must not be created on the way; the count of 0 entries
  // further down covers this call too.
  EXPECT_EQ(chart::writeChartFile(sampleChart(5), dir.path / "missing" / "c.png", chart::ChartFormat::png), ENOENT);

  // A disk that fills up while the file is written: a file size limit makes
  // the writes fail part-way (EFBIG), in a child so that the limit stays there.
  for (auto format : {chart::ChartFormat::svg, chart::ChartFormat::pdf, chart::ChartFormat::png}) {
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      // SIGXFSZ would by default kill the child at the first write beyond the limit. Ignored, it
      // lets that write fail with EFBIG, which writeChartFile can then report.
      std::signal(SIGXFSZ, SIG_IGN);
      // 2000 bytes must stay below the size of the 500-bar chart in each of the three formats, or
      // the write would succeed and the child would exit with 0.
      rlimit limit{2000, 2000};
      ::setrlimit(RLIMIT_FSIZE, &limit);
      // The error number travels as the exit status. _exit skips destructors, so the child doesn't
      // remove the parent's scratch directory.
      _exit(chart::writeChartFile(sampleChart(500), dir.path / "full", format));
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), EFBIG);
    // Neither a partial "full" nor a temporary file may remain, and the next format starts from an
    // empty directory.
    EXPECT_EQ(dir.entries(), 0u);
  }
}

// Runs `check` in a child process of an ordinary user (nobody, when the
// tests run as root, for whom no file is read-only) with its own umask;
// returns whether every expectation held there.
template <typename Check>
bool asOrdinaryUser(Check check) {
  const pid_t child = ::fork();
  if (child < 0) return false;
  if (child == 0) {
    // The group has to change first: once setuid has given up root, setgid would be refused.
    // Status 3 makes the caller's expectation fail rather than let the check run as root.
    if (::geteuid() == 0 && (::setgid(65534) != 0 || ::setuid(65534) != 0)) _exit(3);
    ::umask(022);
    check();
    // A failed ASSERT inside check only returns from check, so the verdict is taken from the
    // recorded failures, not from having got this far.
    _exit(::testing::Test::HasFailure() ? 1 : 0);
  }
  int status = 0;
  ::waitpid(child, &status, 0);
  // A child that crashed or was killed counts as failed, not just one with a nonzero status.
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

fs::perms permsOf(const fs::path& file) { return fs::symlink_status(file).permissions() & fs::perms::mask; }

// What a chart writes over, as a plain write would: refused where that is
// refused, the file's mode, links and other names kept, and no name that
// is no regular file replaced.
TEST(ChartFile, WritesWhereAPlainWriteWouldAndNoMore) {
  ScratchDir dir;
  // When the tests run as root the directory belongs to root, and the child, by then another user,
  // must still be able to create files in it.
  fs::permissions(dir.path, fs::perms::all);
  const auto data = sampleChart(5);
  const auto svg = chart::ChartFormat::svg;
  const auto check = [&] {
    const fs::path d = dir.path;
    // The mode is set after the text is written: a read-only file could not be opened for it, and
    // setting it explicitly makes it independent of the umask.
    const auto plain = [&](const char* name, const char* text, fs::perms mode) {
      std::ofstream(d / name) << text;
      fs::permissions(d / name, mode);
    };
    const auto isChart = [](const fs::path& file) {
      return common::testing::readWholeFile(file).rfind("<?xml", 0) == 0;
    };
    using P = fs::perms;
    plain("readonly.svg", "old", P::owner_read | P::group_read | P::others_read);
    plain("private.svg", "old", P::owner_read | P::owner_write);
    plain("target.svg", "old", P::owner_read | P::owner_write | P::group_read);
    fs::create_symlink("target.svg", d / "link.svg");
    fs::create_symlink("readonly.svg", d / "link-to-readonly.svg");
    // The target's directory is made on the next line but the target itself never is, so writing
    // to this link has to create sub/new.svg.
    fs::create_symlink("sub/new.svg", d / "dangling.svg");
    fs::create_directory(d / "sub");
    plain("first.svg", "old", P::owner_read | P::owner_write | P::group_read | P::others_read);
    fs::create_hard_link(d / "first.svg", d / "second.svg");
    // Opening a FIFO for writing normally waits for a reader, and there is none here; the write
    // has to be refused with EINVAL instead of hanging.
    ASSERT_EQ(::mkfifo((d / "fifo.svg").c_str(), 0644), 0);
    fs::create_directory(d / "folder.svg");
    // A temporary name made by lengthening this one would pass the usual limit of 255, yet the
    // write is expected to succeed.
    const std::string longest = std::string(251, 'l') + ".svg";  // 255 characters
    const std::string tooLong = std::string(252, 'l') + ".svg";  // 256 characters

    const struct {
      std::string name;
      int error;
    } cases[] = {
        {"readonly.svg", EACCES}, {"link-to-readonly.svg", EACCES},
        {"fifo.svg", EINVAL},     {"folder.svg", EISDIR},
        {"/dev/null", EINVAL},    {"private.svg", 0},
        {"link.svg", 0},          {"dangling.svg", 0},
        {"first.svg", 0},         {longest, 0},
        {tooLong, ENAMETOOLONG},
    };
    for (const auto& c : cases) {
      const fs::path file = c.name.front() == '/' ? fs::path(c.name) : d / c.name;
      EXPECT_EQ(chart::writeChartFile(data, file, svg), c.error) << c.name;
    }

    // Two refused writes aimed at this file, one directly and one through link-to-readonly.svg.
    EXPECT_EQ(common::testing::readWholeFile(d / "readonly.svg"), "old");
    EXPECT_EQ(permsOf(d / "readonly.svg"), P::owner_read | P::group_read | P::others_read);
    EXPECT_TRUE(fs::is_fifo(fs::symlink_status(d / "fifo.svg")));
    EXPECT_TRUE(isChart(d / "private.svg"));
    EXPECT_EQ(permsOf(d / "private.svg"), P::owner_read | P::owner_write);
    EXPECT_TRUE(fs::is_symlink(d / "link.svg"));
    EXPECT_TRUE(isChart(d / "target.svg"));
    EXPECT_EQ(permsOf(d / "target.svg"), P::owner_read | P::owner_write | P::group_read);
    EXPECT_TRUE(fs::is_symlink(d / "dangling.svg"));
    EXPECT_TRUE(isChart(d / "sub" / "new.svg"));
    // A newly created file gets the ordinary mode under the child's umask: 0666 without 022 is
    // 0644.
    EXPECT_EQ(permsOf(d / "sub" / "new.svg"), P::owner_read | P::owner_write | P::group_read | P::others_read);
    EXPECT_TRUE(isChart(d / "second.svg")) << "the other name of the file sees the chart";
    // Both names must still lead to one file. Renaming a new file over first.svg would leave "old"
    // under second.svg and lower the count to 1.
    EXPECT_EQ(fs::hard_link_count(d / "first.svg"), 2u);
    EXPECT_TRUE(isChart(d / longest));
    for (const auto& entry : fs::recursive_directory_iterator(d))
      EXPECT_EQ(entry.path().filename().string().find(".XXXXXX"), std::string::npos) << entry.path();
    // The eleven names set up above, with sub and folder.svg among them, plus the longest name
    // make 12. sub/new.svg lies deeper and isn't counted, and the name that was too long must not
    // exist.
    const auto names = std::distance(fs::directory_iterator(d), {});
    EXPECT_EQ(names, 12) << "no temporary file left";
  };
  EXPECT_TRUE(asOrdinaryUser(check));
}

// A program stopped by a signal while it writes a chart leaves no
// temporary file: the chart is written over and over and stopped at many
// moments.
TEST(ChartFile, SignalLeavesNoTemporaryFile) {
  ScratchDir dir;
  const auto data = sampleChart(4000);
  // The delay grows from 3000 to 23300 microseconds, so the signals strike at different stages of
  // the write, and the three signals take turns.
  for (int run = 0; run < 30; ++run) {
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      for (;;) chart::writeChartFile(data, dir.path / "c.svg", chart::ChartFormat::svg);
    }
    ::usleep(static_cast<useconds_t>(3000 + run * 700));
    ::kill(child, run % 3 == 0 ? SIGINT : run % 3 == 1 ? SIGHUP : SIGTERM);
    int status = 0;
    ::waitpid(child, &status, 0);
    // The child must die of the signal itself; cleaning up and then exiting normally would fail
    // here. A c.svg from an earlier pass may stay.
    EXPECT_TRUE(WIFSIGNALED(status));
    for (const auto& entry : fs::directory_iterator(dir.path))
      EXPECT_EQ(entry.path().filename(), "c.svg") << "run " << run;
  }
}

// The drawn chart's labels in German print: a decimal comma between
// digits only, ≤ and ≥, and „ “ around a quoted word.
TEST(ChartTypography, GermanNumbersComparisonsAndQuotes) {
  // A quote after "(" has to open even though no space precedes it, and the points in "10.
  // Weiter", ".5" and "5." stay because a digit is missing on one side.
  const std::pair<const char*, const char*> cases[] = {
      {"p = 0.5000", "p = 0,5000"},
      {"0.05", "0,05"},
      {"Mittelwert 124.97, Standardabweichung 7.93", "Mittelwert 124,97, Standardabweichung 7,93"},
      {"P(X <= x) <= 0.05", "P(X ≤ x) ≤ 0,05"},
      {"X >= 15", "X ≥ 15"},
      {"H1: p > 0.5", "H1: p > 0,5"},
      {"und \"wahres\" p = 0.3", "und „wahres“ p = 0,3"},
      {"\"a\" (\"b\")", "„a“ („b“)"},
      {"Ende.", "Ende."},
      {"n·p = 10. Weiter", "n·p = 10. Weiter"},
      {".5 und 5.", ".5 und 5."},
      {"", ""},
  };
  for (const auto& [text, german] : cases) EXPECT_EQ(chart::germanTypography(text), german) << text;
}

// Every text of the drawn chart is set that way, the tick labels too; the
// text chart keeps its points.
TEST(ChartTypography, DrawnChartHasDecimalCommasTextChartKeepsPoints) {
  chart::ChartData data = sampleChart(21);
  data.title = "p = 0.25";
  // Bars of 1/21, about 0.048, should bring a tick at 0.02 or 0.04. Requiring one keeps the loop
  // from passing on a scene without tick labels.
  bool tickWithComma = false;
  const chart::Scene scene = chart::layOutChart(data);
  for (const auto& item : scene.items()) {
    if (item.kind != STATS_CHART_TEXT) continue;
    const std::string text(scene.textOf(item));
    EXPECT_EQ(text.find('.'), std::string::npos) << text;
    tickWithComma |= text == "0,04" || text == "0,02";
  }
  EXPECT_TRUE(tickWithComma);
  const std::string textChart = chart::textChart(data);
  EXPECT_NE(textChart.find("p = 0.25"), std::string::npos) << textChart;
}

// Empty lines inside the text are kept; a line end at the very end adds no further line.
std::vector<std::string> linesOf(const std::string& text) {
  std::istringstream lines(text);
  std::vector<std::string> result;
  for (std::string line; std::getline(lines, line);) result.push_back(line);
  return result;
}

// Counts code points by leaving out UTF-8 continuation bytes (10xxxxxx): "█" is E2 96 88, three
// bytes but one column.
std::size_t columnsOf(const std::string& line) {
  std::size_t columns = 0;
  for (unsigned char c : line) columns += (c & 0xC0) != 0x80;
  return columns;
}

TEST(TextChart, StaysWithin80ColumnsForAnyNumberOfBars) {
  for (std::size_t bars : {1u, 2u, 21u, 63u, 64u, 200u, 1281u}) {
    const auto lines = linesOf(chart::textChart(sampleChart(bars)));
    for (const auto& line : lines) EXPECT_LE(columnsOf(line), 80u) << bars << " bars: " << line;
    // Guards the width check above, which an empty chart would pass.
    EXPECT_GT(lines.size(), 16u) << bars;
  }
}

// Titles and subtitles wider than 80 columns are broken at a gap between
// their parts or at a space; no word is lost.
TEST(TextChart, LongTitlesAreBrokenAtSpaces) {
  struct Case {
    std::string text;
    std::vector<std::string> lines;
  };
  // The first text breaks at its gap of four spaces although more words would fit into 80 columns.
  // In the second, the next word would end in column 81. The third has no space and is cut at 80,
  // and the fourth fits, so its gaps stay.
  const Case cases[] = {
      {"Stichproben: Mittelwert 124.97, Standardabweichung 7.93    Modell: n·p = 125.00, √(n·p·q) = 7.91",
       {"Stichproben: Mittelwert 124.97, Standardabweichung 7.93", "Modell: n·p = 125.00, √(n·p·q) = 7.91"}},
      {"Einseitiger exakter Test nach Fisher, Irrtums- bzw. Sicherheitswahrscheinlichkeit 0.05",
       {"Einseitiger exakter Test nach Fisher, Irrtums- bzw.", "Sicherheitswahrscheinlichkeit 0.05"}},
      {std::string(85, 'x'), {std::string(80, 'x'), std::string(5, 'x')}},
      {"Ho: p = 0.5    H1: p > 0.5    Signifikanzniveau: 5 %",
       {"Ho: p = 0.5    H1: p > 0.5    Signifikanzniveau: 5 %"}},
  };
  for (const auto& c : cases) {
    chart::ChartData data = sampleChart(5);
    data.title = c.text;
    data.subtitle = {c.text};
    const auto lines = linesOf(chart::textChart(data));
    // Title lines come first and subtitle lines directly after, both broken alike; the assertion
    // keeps the indexes below in range.
    ASSERT_GE(lines.size(), 2 * c.lines.size()) << c.text;
    for (std::size_t i = 0; i < c.lines.size(); ++i) {
      EXPECT_EQ(lines[i], c.lines[i]) << c.text;
      EXPECT_EQ(lines[c.lines.size() + i], c.lines[i]) << c.text;
    }
  }
}

// The expected-value marker stands in the gap nearest its position: n·p =
// 0.5 for n = 1 between the bars of k = 0 and k = 1, not beside k = 1.
TEST(TextChart, MarkerStandsInTheGapNearestItsPosition) {
  chart::ChartData data = sampleChart(2);
  data.firstX = 0;
  data.marker = 0.5;
  const std::string text = chart::textChart(data);
  EXPECT_NE(text.find("█┊█"), std::string::npos) << text;
  // 1.25 is 0.25 away from the gap at 1.5 but 0.75 from the one at 0.5, so the marker goes to the
  // right of the last bar.
  data.marker = 1.25;  // beside k = 1, the last bar
  const auto lines = linesOf(chart::textChart(data));
  EXPECT_NE(lines[10].find("█┊│"), std::string::npos) << lines[10];
}

}  // namespace
