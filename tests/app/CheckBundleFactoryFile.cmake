# The build's bundle takes a new factory file over the one the build put
# there before, and never over a file it did not put there (the user's
# library or settings an earlier version of the program saved into its
# bundle, which the data folder has still to take over).
# Called with -DSCRIPT=<cmake/BundleFactoryFile.cmake> -DWORK=<scratch folder>.
cmake_minimum_required(VERSION 3.25)

file(REMOVE_RECURSE ${WORK})
file(MAKE_DIRECTORY ${WORK})
set(source ${WORK}/factory.json)
set(target ${WORK}/bundle/presets/library.json)
set(record ${WORK}/library.json.sha256)

function(bundle)
  execute_process(
    COMMAND ${CMAKE_COMMAND} -DSOURCE=${source} -DTARGET=${target} -DRECORD=${record}
            -P ${SCRIPT}
    RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE output)
  if(result)
    message(FATAL_ERROR "the bundle step failed:\n${output}")
  endif()
  set(output "${output}" PARENT_SCOPE)
endfunction()

function(expect case text)
  file(READ ${target} held)
  if(NOT held STREQUAL text)
    message(FATAL_ERROR "${case}: the bundle holds \"${held}\", not \"${text}\"")
  endif()
endfunction()

# Case, what the bundle holds first ("" for nothing, "record" for the last
# factory file the build put there), whether the build put it there, what
# it holds after.
set(cases
  "a new bundle|||factory 2"
  "the factory file the build put there before|factory 1|yes|factory 2"
  "a file an earlier program saved|the user's library|no|the user's library"
  "the user's library saved over the build's factory file|the user's library|after|the user's library"
  "already the factory file, in a folder built before the record|factory 2|no|factory 2")
foreach(row ${cases})
  string(REPLACE "|" ";" row "${row}")
  list(GET row 0 case)
  list(GET row 1 first)
  list(GET row 2 ours)
  list(GET row 3 after)
  file(REMOVE_RECURSE ${WORK}/bundle ${record})
  if(ours STREQUAL "yes" OR ours STREQUAL "after")
    file(WRITE ${source} "factory 1")
    bundle()
    expect("${case}" "factory 1")
  endif()
  if(NOT first STREQUAL "" AND NOT first STREQUAL "factory 1")
    file(WRITE ${target} "${first}")
  endif()
  file(WRITE ${source} "factory 2")
  bundle()
  expect("${case}" "${after}")
  set(said FALSE)
  if(output MATCHES "Kept ${target}")
    set(said TRUE)
  endif()
  if(after STREQUAL "the user's library")
    if(NOT said)
      message(FATAL_ERROR "${case}: kept without saying so:\n${output}")
    endif()
    # Kept whatever the factory file becomes.
    file(WRITE ${source} "factory 3")
    bundle()
    expect("${case}, then a newer factory file" "${after}")
  elseif(said)
    message(FATAL_ERROR "${case}: said it kept the factory file:\n${output}")
  endif()
  file(GLOB parts ${WORK}/bundle/presets/*.part)
  if(parts)
    message(FATAL_ERROR "${case}: a partial copy was left: ${parts}")
  endif()
endforeach()

file(REMOVE_RECURSE ${WORK})
