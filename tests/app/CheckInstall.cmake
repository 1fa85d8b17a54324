# `cmake --install` of the build into a staging folder (DESTDIR) under the
# prefix /usr: the program's link leads to the bundle's program, the build
# steps filled the bundle's presets folder, the menu entry starts the
# installed program and names the icon, which is there in every size, and
# desktop-file-validate, where installed, finds nothing wrong with the entry.
# Called with -DBUILD_DIR=<build folder> -DSTAGE=<staging folder>.
cmake_minimum_required(VERSION 3.25)
file(REMOVE_RECURSE ${STAGE})
execute_process(
  COMMAND ${CMAKE_COMMAND} -E env DESTDIR=${STAGE}
          ${CMAKE_COMMAND} --install ${BUILD_DIR} --prefix /usr
  RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE output)
if(result)
  message(FATAL_ERROR "the install failed:\n${output}")
endif()

set(root ${STAGE}/usr)
set(link ${root}/bin/trevasko-advanced-editor)
if(NOT IS_SYMLINK ${link})
  message(FATAL_ERROR "no link ${link}")
endif()
file(READ_SYMLINK ${link} target)
get_filename_component(program ${target} ABSOLUTE BASE_DIR ${root}/bin)
if(NOT EXISTS ${program} OR NOT program MATCHES "/Contents/MacOS/TrevaskoAdvancedEditor$")
  message(FATAL_ERROR "${link} leads to ${program}, which is not the bundle's program")
endif()
get_filename_component(contents ${program} DIRECTORY)
get_filename_component(contents ${contents} DIRECTORY)
file(GLOB presets ${contents}/Resources/presets/*)
if(NOT presets OR NOT EXISTS ${contents}/Resources/README.md)
  message(FATAL_ERROR "the bundle's Resources folder lacks the factory files or the README")
endif()

set(entry ${root}/share/applications/trevasko-advanced-editor.desktop)
file(STRINGS ${entry} lines)
foreach(expected "Exec=/usr/bin/trevasko-advanced-editor" "Icon=trevasko-advanced-editor")
  if(NOT expected IN_LIST lines)
    message(FATAL_ERROR "${entry} lacks the line ${expected}")
  endif()
endforeach()
foreach(size 16 22 24 32 48 64 128 256 512)
  if(NOT EXISTS ${root}/share/icons/hicolor/${size}x${size}/apps/trevasko-advanced-editor.png)
    message(FATAL_ERROR "no ${size}x${size} icon")
  endif()
endforeach()
if(NOT EXISTS ${root}/share/icons/hicolor/scalable/apps/trevasko-advanced-editor.svg)
  message(FATAL_ERROR "no scalable icon")
endif()

find_program(validate desktop-file-validate)
if(validate)
  execute_process(COMMAND ${validate} ${entry}
    RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE output)
  if(result OR output)
    message(FATAL_ERROR "desktop-file-validate:\n${output}")
  endif()
endif()
file(REMOVE_RECURSE ${STAGE})
