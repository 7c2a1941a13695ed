# The program's own "Noto Sans Thai" (Regular, Bold, with Noto Sans' Latin letters and digits and
# Symbola's symbols), merged from the Debian font files on this machine by
# scripts/windows/thai-face into fonts/ of the build folder, on both builds. The chart draws with
# it on both systems (Debian's Noto Sans Thai alone has no digits), so both draw the same picture;
# the Windows program also registers it for its windows at start.
set(_thai_face_files ${PROJECT_BINARY_DIR}/fonts/NotoSansThai-Regular.ttf
    ${PROJECT_BINARY_DIR}/fonts/NotoSansThai-Bold.ttf ${PROJECT_BINARY_DIR}/fonts/NotoSansThai-LICENSE.txt)
add_custom_command(OUTPUT ${_thai_face_files}
  COMMAND ${PROJECT_SOURCE_DIR}/scripts/windows/thai-face ${PROJECT_BINARY_DIR}/fonts
  DEPENDS ${PROJECT_SOURCE_DIR}/scripts/windows/thai-face
          ${PROJECT_SOURCE_DIR}/scripts/windows/thai-face-coverage.txt
          /usr/share/fonts/truetype/noto/NotoSansThai-Regular.ttf
          /usr/share/fonts/truetype/noto/NotoSans-Regular.ttf
          /usr/share/fonts/truetype/ancient-scripts/Symbola_hint.ttf
  COMMENT "Building the Thai face with Latin and symbols (fonts/)"
  VERBATIM)
add_custom_target(thai_face ALL DEPENDS ${_thai_face_files})
