#pragma once
// Result files (*.MRR): one line of eight comma-separated fields.

#include <string>

#include "core/app.h"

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

// Writes one record, asking for a new name while the file exists with more
// than 10 bytes; fills the defaults into the record. fileName may change
// (".MRR" added, upper-cased, a new name typed); it becomes "" when the save
// was abandoned.
void SaveResultFile(core::App& app, std::string& fileName, ResultRecord& record);
// Reads a record; false (record unchanged) when the file cannot be read or
// holds no record. Failures go through the error trap.
bool ReadResultFile(core::App& app, const std::string& fileName, ResultRecord& record);
// The test pass's completion: reads the editor's record back, puts in the
// sent text and the measured time, writes it again. The record read is left
// in `record` (examiner defaulting to app.examinerName).
void CompleteResultFile(core::App& app, const std::string& fileName, const std::string& sentText,
                        float seconds, ResultRecord& record);

// The file's bytes for a record, and the record from bytes (false when they
// hold no readable record).
std::string EncodeResultRecord(const ResultRecord& record);
bool DecodeResultRecord(const std::string& bytes, ResultRecord& record);

}  // namespace exams
