// Column names of a result made unique, so that every column can be named in a template.
#pragma once

#include <string>
#include <vector>

namespace varnock::connectors {

// The first column of a name keeps it; each later one with the same name becomes name_2, name_3,
// ..., skipping any name the result already holds (SELECT a.id, b.id gives id and id_2).
std::vector<std::string> unique_column_names(std::vector<std::string> names);

}  // namespace varnock::connectors
