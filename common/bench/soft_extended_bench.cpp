// The software extended real against the hardware on many random operands
// (default 20 million per operation, or the count given as argument):
// mismatches of + - * / and square root, and of * and / by a whole number,
// how often ln and exp differ from the C library, and the time per
// operation of both.
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <vector>

#include "common/soft_extended.h"
#include "common/testing/extended_operands.h"

namespace {

using common::SoftExtended;
using common::testing::oneUnitApart;
using common::testing::same;

double nanosecondsPer(const std::function<void()>& run, long count) {
  const auto start = std::chrono::steady_clock::now();
  run();
  const std::chrono::duration<double, std::nano> took = std::chrono::steady_clock::now() - start;
  return took.count() / static_cast<double>(count);
}

}  // namespace

int main(int argc, char** argv) {
  const long count = argc > 1 ? std::atol(argv[1]) : 20'000'000;
  common::testing::ExtendedOperands operands(2024);
  std::vector<SoftExtended> a(static_cast<std::size_t>(count)), b(a.size());
  for (std::size_t i = 0; i < a.size(); ++i) {
    a[i] = operands.operand();
    b[i] = operands.operand(&a[i]);
  }
  struct Binary {
    const char* name;
    long double (*hardware)(long double, long double);
    SoftExtended (*software)(SoftExtended, SoftExtended);
  };
  const Binary binaries[] = {
      {"+", [](long double x, long double y) { return x + y; }, [](SoftExtended x, SoftExtended y) { return x + y; }},
      {"-", [](long double x, long double y) { return x - y; }, [](SoftExtended x, SoftExtended y) { return x - y; }},
      {"*", [](long double x, long double y) { return x * y; }, [](SoftExtended x, SoftExtended y) { return x * y; }},
      {"/", [](long double x, long double y) { return x / y; }, [](SoftExtended x, SoftExtended y) { return x / y; }},
      {"sqrt", [](long double x, long double) { return std::sqrt(x); },
       [](SoftExtended x, SoftExtended) { return x.squareRoot(); }},
  };
  std::vector<long double> hardware(a.size());
  std::vector<SoftExtended> software(a.size());
  std::printf("%-6s %12s %10s %14s %14s\n", "op", "operands", "mismatch", "hardware ns", "software ns");
  // One operation over all operands, on the hardware and in software: its
  // mismatches and the time of each.
  const auto compare = [&](const char* name, const auto& second, const auto& onHardware, const auto& inSoftware) {
    const double hw = nanosecondsPer(
        [&] {
          for (std::size_t i = 0; i < a.size(); ++i)
            hardware[i] = onHardware(static_cast<long double>(a[i]), static_cast<long double>(second[i]));
        },
        count);
    const double sw = nanosecondsPer(
        [&] {
          for (std::size_t i = 0; i < a.size(); ++i) software[i] = inSoftware(a[i], second[i]);
        },
        count);
    long wrong = 0;
    for (std::size_t i = 0; i < a.size(); ++i) wrong += !same(SoftExtended(hardware[i]), software[i]);
    std::printf("%-6s %12ld %10ld %14.1f %14.1f\n", name, count, wrong, hw, sw);
  };
  for (const auto& op : binaries) compare(op.name, b, op.hardware, op.software);
  // The operations with a whole number k below 2^32 (lengths of k spread
  // evenly), against the hardware's x * k and x / k.
  std::vector<std::uint32_t> whole(a.size());
  for (auto& k : whole) k = static_cast<std::uint32_t>(operands.next() >> (32 + operands.next() % 32));
  struct Whole {
    const char* name;
    long double (*hardware)(long double, long double);
    SoftExtended (*software)(SoftExtended, std::uint32_t);
  };
  const Whole wholes[] = {
      {"*k", [](long double x, long double k) { return x * k; }, SoftExtended::timesWhole},
      {"/k", [](long double x, long double k) { return x / k; }, SoftExtended::dividedByWhole},
  };
  for (const auto& op : wholes) compare(op.name, whole, op.hardware, op.software);
  // ln over positive operands, exp over operands whose result is in range.
  struct Unary {
    const char* name;
    long double (*library)(long double);
    SoftExtended (*software)(SoftExtended);
    SoftExtended (*operand)(SoftExtended, std::uint64_t);
  };
  const Unary unaries[] = {
      {"ln", logl, [](SoftExtended x) { return x.log(); }, [](SoftExtended x, std::uint64_t) { return x.abs(); }},
      {"exp", expl, [](SoftExtended x) { return x.exp(); },
       [](SoftExtended x, std::uint64_t r) {
         return SoftExtended::fromBits(
             static_cast<std::uint16_t>((x.signExponent() & 0x8000) | (common::soft::bias - 70 + r % 84)),
             x.significand() | common::soft::integerBit);
       }},
  };
  const long fewer = count / 10;
  std::printf("%-6s %12s %10s %10s %14s %14s\n", "op", "operands", "last bit", "more", "C library ns", "software ns");
  for (const auto& op : unaries) {
    std::vector<SoftExtended> x(static_cast<std::size_t>(fewer));
    for (auto& v : x) v = op.operand(operands.operand(), operands.next());
    const double hw = nanosecondsPer(
        [&] {
          for (std::size_t i = 0; i < x.size(); ++i) hardware[i] = op.library(static_cast<long double>(x[i]));
        },
        fewer);
    const double sw = nanosecondsPer(
        [&] {
          for (std::size_t i = 0; i < x.size(); ++i) software[i] = op.software(x[i]);
        },
        fewer);
    long lastBit = 0, more = 0;
    for (std::size_t i = 0; i < x.size(); ++i) {
      const SoftExtended library(hardware[i]);
      if (same(library, software[i])) continue;
      const bool oneUnit = oneUnitApart(library, software[i]);
      ++(oneUnit ? lastBit : more);
    }
    std::printf("%-6s %12ld %10ld %10ld %14.1f %14.1f\n", op.name, fewer, lastBit, more, hw, sw);
  }
  return 0;
}
