#include "learning/callsigns.h"

#include <gtest/gtest.h>

#include <map>
#include <regex>
#include <set>
#include <string>

#include "core/tables.h"

namespace {

using learning::ItuPrefix;

TEST(ItuPrefixes, AreOfTheThreeShapesWithTheirOwnDigits) {
  const std::regex shape("[A-Z]|[A-Z]{2}|[0-9][A-Z]");
  std::set<std::string_view> seen;
  for (const ItuPrefix& p : learning::ItuPrefixes()) {
    EXPECT_TRUE(std::regex_match(std::string(p.prefix), shape)) << p.prefix;
    EXPECT_TRUE(seen.insert(p.prefix).second) << p.prefix << " twice";
    EXPECT_FALSE(p.digits.empty()) << p.prefix;
    EXPECT_EQ(p.digits.find_first_not_of("0123456789"), std::string_view::npos) << p.prefix;
    EXPECT_GT(p.weight, 0) << p.prefix;
    EXPECT_FALSE(p.country.empty()) << p.prefix;
  }
}

const std::string kHomeCall = "(?:[A-Z][0-9]|[A-Z]{2}[0-9]|[0-9][A-Z][0-9])[A-Z]{1,3}";

// The home call inside a generated one: the part without a portable ending or
// a host prefix.
std::string HomeCall(const std::string& call) {
  const std::size_t stroke = call.find('/');
  if (stroke == std::string::npos) return call;
  const std::string before = call.substr(0, stroke);
  const std::string after = call.substr(stroke + 1);
  // The home call is the one with a suffix after its digit.
  static const std::regex home(kHomeCall);
  return std::regex_match(before, home) ? before : after;
}

// The table's prefix a home call was made from: the longest that the call
// starts with, followed by a digit it issues.
const ItuPrefix* PrefixOfHomeCall(const std::string& home) {
  const ItuPrefix* found = nullptr;
  for (const ItuPrefix& p : learning::ItuPrefixes()) {
    if (home.starts_with(p.prefix) && home.size() > p.prefix.size() &&
        p.digits.find(home[p.prefix.size()]) != std::string_view::npos &&
        (found == nullptr || p.prefix.size() > found->prefix.size())) {
      found = &p;
    }
  }
  return found;
}

TEST(NextCallsign, GivesRealisticShapesAtRealisticFrequencies) {
  const std::string& base = kHomeCall;
  // A host prefix after the call is never P or M, which would read as portable.
  const std::string host = "(?!(?:P|M)$)(?:[A-Z]{1,2}|[0-9][A-Z])[0-9]?";
  struct Shape {
    std::string_view name;
    std::regex pattern;
    double share;  // expected, within a tolerance of a quarter of it and 0.5 %
  };
  Shape shapes[] = {
      {"home", std::regex(base), 0.885},
      {"/P", std::regex(base + "/P"), 0.04},
      {"/M", std::regex(base + "/M"), 0.015},
      {"/QRP", std::regex(base + "/QRP"), 0.01},
      {"host before", std::regex(host + "/" + base), 0.03},
      {"host after", std::regex(base + "/" + host), 0.02},
  };
  const core::Tables tables = core::FilledTables();
  learning::SeededRandom random(99);
  constexpr int kCalls = 10000;
  std::map<std::string_view, int> counts;
  std::map<std::size_t, int> suffixLengths;
  for (int i = 0; i < kCalls; ++i) {
    const std::string call = learning::NextCallsign(random);
    for (const char c : call) ASSERT_FALSE(core::FindPattern(tables, c).empty()) << call;
    int matched = 0;
    for (const Shape& s : shapes) {
      if (std::regex_match(call, s.pattern)) {
        ++counts[s.name];
        ++matched;
      }
    }
    ASSERT_EQ(matched, 1) << call;
    // The digit after the prefix is one its country issues.
    const std::string home = HomeCall(call);
    EXPECT_NE(PrefixOfHomeCall(home), nullptr) << call;
    ++suffixLengths[home.size() - home.find_last_of("0123456789") - 1];
  }
  for (const Shape& s : shapes) {
    const double share = counts[s.name] / double{kCalls};
    EXPECT_NEAR(share, s.share, std::max(s.share / 4, 0.005)) << s.name;
  }
  EXPECT_NEAR(suffixLengths[1] / double{kCalls}, 0.08, 0.02);
  EXPECT_NEAR(suffixLengths[3] / double{kCalls}, 0.60, 0.03);
}

TEST(NextCallsign, ASeedGivesTheSameCallsAndAbroadIsAnotherCountry) {
  learning::SeededRandom a(5);
  learning::SeededRandom b(5);
  learning::SeededRandom c(6);
  std::string fromA, fromB, fromC;
  for (int i = 0; i < 20; ++i) {
    fromA += learning::NextCallsign(a) + " ";
    fromB += learning::NextCallsign(b) + " ";
    fromC += learning::NextCallsign(c) + " ";
  }
  EXPECT_EQ(fromA, fromB);
  EXPECT_NE(fromA, fromC);

  // Abroad is another country: never W/K1ABC or G3ABC/M.
  learning::SeededRandom random(7);
  int abroad = 0;
  for (int i = 0; i < 5000; ++i) {
    const std::string call = learning::NextCallsign(random);
    const std::size_t stroke = call.find('/');
    if (stroke == std::string::npos || call.ends_with("/P") || call.ends_with("/M") ||
        call.ends_with("/QRP")) {
      continue;
    }
    ++abroad;
    const std::string home = HomeCall(call);
    const std::string hostPart =
        home == call.substr(0, stroke) ? call.substr(stroke + 1) : call.substr(0, stroke);
    const ItuPrefix* homePrefix = PrefixOfHomeCall(home);
    const ItuPrefix* hostPrefix = nullptr;
    for (const ItuPrefix& p : learning::ItuPrefixes()) {
      const std::string withDigit =
          std::string(p.prefix) + (p.digits.size() == 1 ? std::string(p.digits) : "");
      if (hostPart == withDigit) hostPrefix = &p;
    }
    ASSERT_NE(homePrefix, nullptr) << call;
    ASSERT_NE(hostPrefix, nullptr) << call;
    EXPECT_NE(homePrefix->country, hostPrefix->country) << call;
  }
  EXPECT_GT(abroad, 200);
}

}  // namespace
