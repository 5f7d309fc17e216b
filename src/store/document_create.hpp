#pragma once
// Saving a new document under a fresh id without ever replacing a file: another process (a second
// MCP server, the editor) may create a map of the same title between choosing the id and writing.
#include <boost/json.hpp>

#include <string>
#include <string_view>

#include "platform/result.hpp"

namespace bm {

// What the stored document's title does when its name takes a suffix: stays as it is, or becomes
// the name, so that a copy is told apart from the map whose name it could not take.
enum class SuffixedTitle { kept, follows_name };

// Saves the document (with the bookkeeping of save_doc) under the title's file stem, or the stem
// with " (2)", " (3)", ... when that name is taken, creating the file exclusively: an existing
// file is never replaced, the next suffix is tried instead. Returns the id. The file appears whole
// (written to a temporary file, then linked into place). Errors: the id error of a stem or suffixed
// name that breaks the id rules, "저장 실패: {}".
Result<std::string> create_doc(std::string_view title, boost::json::object& doc,
                               SuffixedTitle suffixed = SuffixedTitle::kept);

}  // namespace bm
