# `cmake --install` of the build into a staging folder (DESTDIR) under the
# prefix /usr: the program's link leads to the bundle's program, the bundle
# holds the factory files the build made and the README, the menu entry
# starts the installed program and names the icon, which is there in every
# size, and desktop-file-validate, where installed, finds nothing wrong with
# the entry. Installed again over a stage whose factory files and entry are
# an older version's, it lays down its own. Removing every file the install
# manifest lists then leaves nothing but empty folders.
# Called with -DBUILD_DIR=<build folder> -DSTAGE=<staging folder>.
cmake_minimum_required(VERSION 3.25)

function(install_into_stage)
  execute_process(
    COMMAND ${CMAKE_COMMAND} -E env DESTDIR=${STAGE}
            ${CMAKE_COMMAND} --install ${BUILD_DIR} --prefix /usr
    RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE output)
  if(result)
    message(FATAL_ERROR "the install failed:\n${output}")
  endif()
  # What the install runs needs nothing of the session (a display, a
  # runtime folder), so it has nothing to warn of.
  if(output MATCHES "QStandardPaths|WARNING|Warning")
    message(FATAL_ERROR "the install printed a warning:\n${output}")
  endif()
endfunction()

set(root ${STAGE}/usr)
set(entry ${root}/share/applications/trevasko-advanced-editor.desktop)
set(factory_names trevaskoadvanced.json hosted_trevaskoadvanced.json settings.json)

# The factory files the build made are the installed bundle's, byte for byte.
function(check_factory_files presets)
  foreach(name ${factory_names})
    if(NOT EXISTS ${presets}/${name})
      message(FATAL_ERROR "the installed bundle lacks the factory file ${name}")
    endif()
    file(SHA256 ${presets}/${name} installed)
    file(SHA256 ${BUILD_DIR}/factory/presets/${name} built)
    if(NOT installed STREQUAL built)
      message(FATAL_ERROR "${presets}/${name} is not the factory file the build made")
    endif()
  endforeach()
endfunction()

file(REMOVE_RECURSE ${STAGE})
install_into_stage()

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
set(presets ${contents}/Resources/presets)
check_factory_files(${presets})
if(NOT EXISTS ${contents}/Resources/README.md)
  message(FATAL_ERROR "the bundle's Resources folder lacks the README")
endif()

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

# An older version's install: other factory files, another entry.
foreach(name ${factory_names})
  file(WRITE ${presets}/${name} "{ \"older\": true }\n")
endforeach()
file(WRITE ${entry} "[Desktop Entry]\nExec=/usr/bin/older\n")
install_into_stage()
check_factory_files(${presets})
file(STRINGS ${entry} lines)
if(NOT "Exec=/usr/bin/trevasko-advanced-editor" IN_LIST lines)
  message(FATAL_ERROR "the install left the older menu entry ${entry}")
endif()

# Uninstalled by the manifest, which lists the files under the prefix.
file(STRINGS ${BUILD_DIR}/install_manifest.txt installed)
foreach(file ${installed})
  string(FIND "${file}" "/usr/" at)
  if(NOT at EQUAL 0)
    message(FATAL_ERROR "the manifest lists ${file}, outside the prefix")
  endif()
  file(REMOVE ${STAGE}${file})
endforeach()
file(GLOB_RECURSE left LIST_DIRECTORIES false ${STAGE}/*)
if(left)
  list(JOIN left "\n" left)
  message(FATAL_ERROR "removing what the manifest lists left:\n${left}")
endif()
list(LENGTH installed count)
message(STATUS "Removing the ${count} files the manifest lists left only empty folders")
file(REMOVE_RECURSE ${STAGE})
