#include "cli/class_test.h"

#include "morse/copy_check.h"

namespace cli {

std::string DrawClassTest(const core::Tables& tables, platform::Random& random, exams::Family family,
                          int count) {
  return exams::GroupTestText(tables, random, family, count);
}

std::string KeyFileText(std::string_view drawn) {
  while (!drawn.empty() && drawn.back() == ' ') drawn.remove_suffix(1);
  return morse::DisplayForm(drawn) + "\r\n";
}

}  // namespace cli
