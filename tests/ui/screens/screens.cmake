# The screenshot program (scripts/screenshot): one scene per file in scenes/, found by glob; the
# table of scenes is generated from the file names. Built for X11 and for Windows (run under Wine).
set(screens_dir ${CMAKE_CURRENT_LIST_DIR})
file(GLOB scene_sources CONFIGURE_DEPENDS ${screens_dir}/scenes/*.cpp)
list(SORT scene_sources)

set(scene_declarations "")
set(scene_entries "")
foreach(source ${scene_sources})
  get_filename_component(scene ${source} NAME_WE)
  string(APPEND scene_declarations "SceneObjects build_scene_${scene}(ui::tk::Interp& interp);\n")
  string(APPEND scene_entries "    {\"${scene}\", &build_scene_${scene}},\n")
endforeach()
list(LENGTH scene_sources scene_count)
set(scene_list ${CMAKE_CURRENT_BINARY_DIR}/screens_scene_list.cpp)
file(CONFIGURE OUTPUT ${scene_list} CONTENT [=[
// Generated from the files of tests/ui/screens/scenes.
#include <array>

#include "tests/ui/screens/scene.h"

namespace varnock::screens {

@scene_declarations@
namespace {
const std::array<Scene, @scene_count@> scenes = {{
@scene_entries@}};
}  // namespace

std::span<const Scene> all_scenes() { return scenes; }

}  // namespace varnock::screens
]=] @ONLY)

add_executable(varnock_screens ${screens_dir}/screens_main.cpp ${scene_list} ${scene_sources})
if(WIN32)
  target_sources(varnock_screens PRIVATE ${screens_dir}/capture_screen_win.cpp)
  add_dependencies(varnock_screens thai_face)
else()
  target_sources(varnock_screens PRIVATE ${screens_dir}/capture_screen_x11.cpp)
endif()
target_include_directories(varnock_screens PRIVATE ${PROJECT_SOURCE_DIR})
target_link_libraries(varnock_screens PRIVATE varnock_ui varnock_shell)
varnock_target_defaults(varnock_screens)
set_target_properties(varnock_screens PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${PROJECT_BINARY_DIR})
