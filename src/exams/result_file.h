#pragma once
// Result files (*.MRR): one line of eight comma-separated fields.

#include <optional>
#include <string>

#include "core/app.h"
#include "core/error_trap.h"

namespace exams {

struct ResultRecord {
  std::string candidate;
  std::string examiner;
  std::string date;  // "MM-DD-YYYY"
  std::string time;  // "HH:MM:SS"
  int wpm = 0;
  float seconds = 0;  // total time of the test
  std::string testText;
  std::string answer;
};

// Writes one record with the defaults filled in, asking for a new name while
// the file exists with more than 10 bytes. The name written (upper-cased,
// ".MRR" added, or a new name typed); nothing when the save was abandoned or
// failed.
std::optional<std::string> SaveResultFile(core::App& app, const std::string& fileName, ResultRecord record);
// Reads a record; nothing when the file cannot be read or holds no record.
// Failures go through the error trap; the expected ones come back.
core::Outcome<ResultRecord> ReadResultFile(core::App& app, const std::string& fileName);
// The test pass's completion: reads the editor's record back, puts in the
// sent text and the measured time, writes it again. The record read
// (examiner defaulting to app.examinerName); nothing when it could not be read.
std::optional<ResultRecord> CompleteResultFile(core::App& app, const std::string& fileName,
                                               const std::string& sentText, float seconds);

// The file's bytes for a record, and the record from bytes (nothing when they
// hold no readable record).
std::string EncodeResultRecord(const ResultRecord& record);
std::optional<ResultRecord> DecodeResultRecord(const std::string& bytes);

}  // namespace exams
