// The labelled field of the dialogs: a row with a label and an entry that fills the rest.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "ui/tk/interp.h"

namespace varnock::ui {

// Packs into `parent` a row frame that fills the width (6 pixels left and right, 4 above and
// below) holding a label 14 characters wide and an entry that takes the rest of the row. The entry
// starts with `initial`; with a `mask` it shows that character for every character typed. Returns
// the entry's path.
std::string _labeled_entry(tk::Interp& interp, const std::string& parent, std::string_view label,
                           std::string_view initial = {},
                           std::optional<std::string_view> mask = std::nullopt);

}  // namespace varnock::ui
