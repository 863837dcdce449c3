#pragma once
// The Koch course's lessons as the progress screen lists them, read from the
// sessions `learn` keeps of each lesson (table koch_sessions).

#include <sqlite3.h>

#include <string>
#include <vector>

namespace progress {

struct LessonSummary {
  int lesson = 0;
  int sessions = 0;
  int sent = 0;
  int correct = 0;
  std::string last;  // the latest session's start, "YYYY-MM-DD HH:MM:SS"
  bool operator==(const LessonSummary&) const = default;
};

enum class LessonHistory {
  kRead,
  kNotKept,  // a store without the Koch course's table
  kFailed,   // the connection holds the message
};

// Lesson by lesson, lowest first.
LessonHistory ReadLessonHistory(sqlite3* db, std::vector<LessonSummary>& out);

}  // namespace progress
