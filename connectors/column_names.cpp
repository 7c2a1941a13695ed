#include "connectors/column_names.h"

#include <unordered_set>

namespace varnock::connectors {

std::vector<std::string> unique_column_names(std::vector<std::string> names) {
  const std::unordered_set<std::string> given(names.begin(), names.end());
  std::unordered_set<std::string> taken;
  for (auto& name : names) {
    if (taken.insert(name).second) continue;
    std::string candidate;
    for (unsigned n = 2;; ++n) {
      candidate = name + "_" + std::to_string(n);
      if (!given.contains(candidate) && !taken.contains(candidate)) break;
    }
    taken.insert(candidate);
    name = std::move(candidate);
  }
  return names;
}

}  // namespace varnock::connectors
