#pragma once
#include <cstddef>
#include <span>
#include <string>

namespace bm {

// Fills the buffer from the system's cryptographically secure source (getrandom).
void secure_random_bytes(std::span<unsigned char> out);

// A random version-4 UUID in its 36-character hyphenated lowercase form.
std::string random_uuid();

}  // namespace bm
