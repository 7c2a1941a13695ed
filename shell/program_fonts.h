// The program's own font files: the Windows build ships its "Noto Sans Thai" (which, unlike the
// face a PC may have installed, also maps Latin text and the symbols) in fonts/ beside the
// executable.
#pragma once

#include <filesystem>

namespace varnock::shell {

// Makes every .ttf file in `folder` usable by this process alone, ahead of any installed face of
// the same name, until the process ends: nothing is installed or left behind. Call it before Tk
// opens the named fonts. Returns how many faces were added; a file that cannot be added is
// skipped (the installed face, if any, is used then). Other systems use their own fonts: 0.
int register_program_fonts(const std::filesystem::path& folder);

}  // namespace varnock::shell
