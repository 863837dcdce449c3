#pragma once
#include <cstddef>
#include <functional>
#include <optional>
#include <string>

#include "core/app.h"

namespace ui {

// The editor's window: rows top..bottom, text columns left..right-1.
struct EditArea {
  int top;
  int bottom;
  int left;
  int right;
};

// What the finished text is saved as.
enum class EditKind {
  kTestAnswer,       // a result file, named by the user and written by the save hook
  kNewPracticeFile,  // a practice file named by the user
  kExistingFile,     // saved back into the file it came from
};

struct EditTarget {
  EditKind kind = EditKind::kTestAnswer;
  std::string fileName;  // the existing file (kExistingFile only)
  // Characters of the file that have no code page 437 form and are shown,
  // and saved, as the square block: saving asks first when there are any.
  std::size_t withoutCp437Form = 0;
};

// What the editor needs from the services above it.
struct EditorHooks {
  // Asked with each password typed when finishing on a secured system:
  // whether it opened the system.
  std::function<bool(const std::string& password)> unlock;
  // Saves a test answer under the name typed (with ".MRR"): the file
  // written, or nothing.
  std::function<std::optional<std::string>(const std::string& fileName, const std::string& answer)>
      saveAnswer;
};

// The full-screen editor. The name of the file the text was saved to;
// nothing when it was not saved.
std::optional<std::string> EditText(core::App& app, const EditArea& area, std::string& text,
                                    const EditTarget& target, const EditorHooks& hooks);

}  // namespace ui
