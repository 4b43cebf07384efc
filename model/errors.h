#pragma once
// Errors that end the operation where they arise and reach the program's general error
// report, which shows their message to the operator.

#include <stdexcept>
#include <string>

namespace tessaro {

class TessaroError : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

// A text that should hold a decimal integer does not.
class ConversionError : public TessaroError {
  public:
    explicit ConversionError(const std::string& text)
        : TessaroError("'" + text + "' is not a valid integer value") {}
};

}  // namespace tessaro
