// Runs one practice-file service on a large file, on the test harness's fake
// devices, so that /usr/bin/time -v can report the peak memory it takes.
//
//   memory_driver view|edit|print|practice|test SIZE_MIB lf|text
//
// "lf" fills the file with bare line feeds (the most lines a file can hold),
// "text" with lines of "CQ CQ DE VE3ABC". The keys choose the file and then
// run dry where the service waits for the user, after the whole text was
// read and prepared.
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <string>
#include <string_view>

#include "exams/tests.h"
#include "files/file_services.h"
#include "platform/keyboard.h"
#include "platform/printer.h"
#include "practice/practice.h"
#include "support/harness.h"

namespace {

// Written in small pieces, so that the driver holds no copy of the file.
void WriteFile(const std::filesystem::path& path, std::size_t bytes, std::string_view line) {
  std::string chunk;
  while (chunk.size() < 65536) chunk += line;
  std::ofstream out(path, std::ios::binary);
  for (std::size_t done = 0; done < bytes;) {
    const std::size_t n = std::min(chunk.size(), bytes - done);
    out.write(chunk.data(), static_cast<std::streamsize>(n));
    done += n;
  }
}

// A printer that takes the job's pieces as a spooler would and keeps none,
// so that only the program's own memory is measured.
class CountingPrinter : public platform::Printer {
 public:
  platform::ErrorNumber Check() override { return platform::ErrorNumber::kNoError; }
  platform::ErrorNumber Submit(std::string_view job) override {
    bytes += job.size();
    return platform::ErrorNumber::kNoError;
  }
  platform::ErrorNumber SubmitPieces(const std::function<bool(std::string& piece)>& nextPiece) override {
    std::string piece;
    while (nextPiece(piece)) bytes += piece.size();
    return platform::ErrorNumber::kNoError;
  }
  std::size_t bytes = 0;
};

int Usage() {
  std::fputs("usage: memory_driver view|edit|print|practice|test SIZE_MIB lf|text\n", stderr);
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 4) return Usage();
  const std::string service = argv[1];
  const std::size_t size = std::strtoull(argv[2], nullptr, 10) * 1024 * 1024;
  const std::string kind = argv[3];
  if (kind != "lf" && kind != "text") return Usage();

  testing_support::Harness h;
  CountingPrinter printer;
  core::App app(
      core::Devices{h.screen, h.keyboard, h.sound, h.clock, h.random, h.files, printer, h.app.dataDir});
  app.tables = h.app.tables;
  app.colours = h.app.colours;
  WriteFile(h.Dir() / "BIG.MOR", size, kind == "lf" ? "\n" : "CQ CQ DE VE3ABC\r\n");
  namespace keys = platform::keys;
  h.Press(keys::kEnter);   // the only file in the folder
  exams::TestPaper paper;  // the test's text, for the report
  if (service == "view") {
    h.Run([&] { files::FileViewService(app, files::FileView::kShow); });
  } else if (service == "edit") {
    h.Run([&] { files::FileViewService(app, files::FileView::kEdit); });
  } else if (service == "print") {
    h.Type("y");
    h.Run([&] { files::FilePrintService(app); });
    std::printf("printout: %zu bytes\n", printer.bytes);
  } else if (service == "practice") {
    h.Type("n");  // no display
    h.Run([&] { practice::FilePractice(app, false); });
  } else if (service == "test") {
    h.Run([&] { exams::ExamsFromFiles(app, paper); });
  } else {
    return Usage();
  }
  std::printf("%s of %zu bytes (%s)", service.c_str(), size, kind.c_str());
  // File practice keeps its text to itself.
  if (service == "test") std::printf(": text of %zu symbols", paper.text.size());
  std::printf("\n");
  return 0;
}
