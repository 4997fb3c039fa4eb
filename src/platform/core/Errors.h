#pragma once
// The platform's typed errors. Game code does not catch them; the frame loop logs what escapes.
#include <stdexcept>
#include <string>

namespace eng {

class PlatformError : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

/// An object or component that does not exist (an empty reference, a failed lookup used as found).
class MissingObjectError : public PlatformError {
  public:
    using PlatformError::PlatformError;
};

/// An index outside a list.
class IndexError : public PlatformError {
  public:
    using PlatformError::PlatformError;
};

/// A text that is no number.
class NumberFormatError : public PlatformError {
  public:
    using PlatformError::PlatformError;
};

/// Bad data in a file (scene, template, script, save): names the file and the place in it.
class DataError : public PlatformError {
  public:
    DataError(std::string file, std::string place, const std::string& what)
        : PlatformError(file + (place.empty() ? "" : ": " + place) + ": " + what),
          file_(std::move(file)),
          place_(std::move(place)) {}
    const std::string& file() const { return file_; }
    const std::string& place() const { return place_; }

  private:
    std::string file_;
    std::string place_;
};

}  // namespace eng
