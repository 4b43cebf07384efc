#pragma once
// Errors of the MIDI input and output components; each carries its message text only.

#include "model/errors.h"

namespace tessaro {

class EMidiInputError : public TessaroError {
  public:
    using TessaroError::TessaroError;
};

class EmidioutputError : public TessaroError {
  public:
    using TessaroError::TessaroError;
};

// The text for a system code that has none of its own.
inline constexpr const char* kErrorOutOfRange = "Specified error number is out of range";

}  // namespace tessaro
