#pragma once
// Keys in failure messages as their names rather than as raw bytes.

#include <ostream>

#include "platform/key.h"

namespace platform {

inline void PrintTo(Key key, std::ostream* os) {
  if (key.IsExtended()) {
    *os << "extended '" << key.Scan() << "' (" << static_cast<int>(static_cast<unsigned char>(key.Scan()))
        << ")";
  } else {
    *os << "key " << static_cast<int>(static_cast<unsigned char>(key.Char()));
  }
}

}  // namespace platform
