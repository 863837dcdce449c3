/*
 * Gives each contact the words the screen uses for it, with a fallback.
 */
#include "platform/key_source.h"

namespace platform {

std::string_view ContactName(Contact contact) {
  switch (contact) {
    case Contact::kStraight: return "key";
    case Contact::kDit: return "dit paddle";
    case Contact::kDah: return "dah paddle";
  }
  return "contact";
}

}  // namespace platform
