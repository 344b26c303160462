#include "errors.h"

#include <string>

namespace common {

RuntimeError::RuntimeError(int code, ErrorPlace place)
    : std::runtime_error("runtime error " + std::to_string(code)), code_(code), place_(place) {}

}  // namespace common
