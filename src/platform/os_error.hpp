#pragma once
#include <string>

namespace bm {

// The system's text for an error number, followed by " (os error N)", as every back-end message
// that carries a system error shows it.
std::string os_error_text(int error_number);

// The same for the calling thread's current errno.
std::string last_os_error();

}  // namespace bm
