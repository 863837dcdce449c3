#pragma once
// Random group tests for a class: the groups the trainer's own random group
// test would draw, and the examiner's key to score the copies by.

#include <cstdint>
#include <string>
#include <vector>

#include "core/tables.h"
#include "exams/tests.h"
#include "platform/random.h"

namespace cli {

// `count` groups of five symbols of the family, each followed by a space,
// exactly as the trainer draws them.
std::string DrawClassTest(const core::Tables& tables, platform::Random& random, exams::Family family,
                          int count);

// The key file: numbered rows of at most ten groups ("1  ABCDE FGHIJ"), the
// numbers right-aligned, the groups in display form ("[AR]" for prosigns)
// separated by single blanks, each row ended by CR LF.
inline constexpr int kKeyGroupsPerRow = 10;
std::string KeyFileText(std::string_view drawn);
// The key of traffic sent over by over: one numbered line each, as written.
std::string KeyLinesText(const std::vector<std::string>& lines);

}  // namespace cli
