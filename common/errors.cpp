/*
 * Builds the exception: what() carries only the code, while place and reason travel separately.
 */
#include "errors.h"

#include <string>
#include <utility>

namespace common {

RuntimeError::RuntimeError(int code, ErrorPlace place, std::string reason)
    : std::runtime_error("runtime error " + std::to_string(code)),
      code_(code),
      place_(place),
      reason_(std::move(reason)) {}

}  // namespace common
