#pragma once

#include <string>
#include <string_view>

namespace bm {

// The file-dialog pattern for files ending in "." + `extension`, whatever the case of its letters:
// GTK's patterns are case-sensitive, so "md" gives "*.[mM][dD]" and README.MD is listed too.
// Characters that are special in a pattern are matched literally.
std::string extension_pattern(std::string_view extension);

}  // namespace bm
