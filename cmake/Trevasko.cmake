# Shared build settings and helpers for every target of the project.

set(TREVASKO_BUNDLE_DIR ${CMAKE_BINARY_DIR}/TrevaskoAdvancedEditor.app)
set(TREVASKO_BUNDLE_MACOS_DIR ${TREVASKO_BUNDLE_DIR}/Contents/MacOS)
set(TREVASKO_BUNDLE_RESOURCES_DIR ${TREVASKO_BUNDLE_DIR}/Contents/Resources)

# `cmake --install`: the bundle, as built, under the library folder (its
# program is found by the data paths from its own folder), with a link to
# the program in the programs' folder, and the desktop's menu entry and icons
# under the shared data folder. Relative to the prefix, which the install
# may still change (`--prefix`).
include(GNUInstallDirs)
set(TREVASKO_INSTALL_NAME trevasko-advanced-editor)
set(TREVASKO_INSTALL_BUNDLE_DIR
  ${CMAKE_INSTALL_LIBDIR}/${TREVASKO_INSTALL_NAME}/TrevaskoAdvancedEditor.app)

include(CheckLinkerFlag)

option(TREVASKO_DEBUG_LINES_ONLY
  "Debug information as line tables only (-g1): stack traces keep their files and lines, a debugger loses the locals" OFF)

add_library(trevasko_options INTERFACE)
target_compile_options(trevasko_options INTERFACE -Wall -Wextra)
if(TREVASKO_SANITIZE)
  target_compile_options(trevasko_options INTERFACE
    -fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
  target_link_options(trevasko_options INTERFACE -fsanitize=address,undefined)
endif()
if(TREVASKO_TSAN)
  if(TREVASKO_SANITIZE)
    message(FATAL_ERROR "TREVASKO_TSAN and TREVASKO_SANITIZE exclude each other: use a build folder for each")
  endif()
  target_compile_options(trevasko_options INTERFACE -fsanitize=thread -fno-omit-frame-pointer)
  target_link_options(trevasko_options INTERFACE -fsanitize=thread)
endif()
if(TREVASKO_DEBUG_LINES_ONLY)
  target_compile_options(trevasko_options INTERFACE $<$<CONFIG:Debug,RelWithDebInfo>:-g1>)
endif()
# The sanitized programs with their debug information are large, and each
# test is a program of its own: lld links them several times faster than the
# default linker. Where it is missing the default linker is used.
check_linker_flag(CXX -fuse-ld=lld TREVASKO_HAVE_LLD)
if(TREVASKO_HAVE_LLD)
  target_link_options(trevasko_options INTERFACE -fuse-ld=lld)
endif()

# trevasko_library(<name> [LIBS <targets>...] [EXTRA_SOURCES <files>...])
# A static library made of every source in the calling folder; nothing is
# made while the folder has no sources yet. Folders are added lowest first,
# so a trevasko_* library named in LIBS that is not a target yet is a wrong
# link (a misspelling, or a folder reaching up): stop at configure time.
function(trevasko_library name)
  cmake_parse_arguments(ARG "" "" "LIBS;EXTRA_SOURCES" ${ARGN})
  file(GLOB sources CONFIGURE_DEPENDS
    ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp
    ${CMAKE_CURRENT_SOURCE_DIR}/*.h
    ${CMAKE_CURRENT_SOURCE_DIR}/*.ui)
  if(NOT sources AND NOT ARG_EXTRA_SOURCES)
    return()
  endif()
  foreach(lib ${ARG_LIBS})
    if(lib MATCHES "^trevasko_" AND NOT TARGET ${lib})
      message(FATAL_ERROR "${name} links ${lib}, which is not a library of a lower folder")
    endif()
  endforeach()
  add_library(${name} STATIC ${sources} ${ARG_EXTRA_SOURCES})
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR})
  target_link_libraries(${name} PUBLIC trevasko_options ${ARG_LIBS})
  trevasko_publish_forms(${name})
endfunction()

# trevasko_publish_forms(<name>)
# A form's class is declared in a public header that includes the class uic
# makes from its Designer file, so the folder's generated headers are public.
function(trevasko_publish_forms name)
  file(GLOB forms CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.ui)
  if(forms)
    target_include_directories(${name} PUBLIC ${CMAKE_CURRENT_BINARY_DIR}/${name}_autogen/include)
  endif()
endfunction()

# trevasko_add_qtests(<test-prefix> [DIR <folder>] [TIMEOUT <seconds>] [COST <n>]
#                     [ENVIRONMENT <name=value>...] [REAL_THREADS <tst_name>...]
#                     LIBS <targets>...)
# One Qt Test executable and one ctest test per tst_*.cpp in the folder
# (the calling folder by default). Tests run headless, each within TIMEOUT
# seconds (300 by default), with ENVIRONMENT added to theirs. ctest starts
# the tests of a higher COST first (0 by default), so a long one does not
# start last and hold up the run while the other jobs are done.
# The tests named in REAL_THREADS (tst_name: the file's name without .cpp)
# run real threads: they run with QT_FATAL_WARNINGS=1, so any warning ends
# them, Qt's (an object used across threads, a timer on the wrong thread) as
# well as the program's own "WARNING: " lines, which none of them provokes.
function(trevasko_add_qtests prefix)
  cmake_parse_arguments(ARG "" "DIR;TIMEOUT;COST" "LIBS;ENVIRONMENT;REAL_THREADS" ${ARGN})
  if(NOT ARG_DIR)
    set(ARG_DIR ${CMAKE_CURRENT_SOURCE_DIR})
  endif()
  if(NOT ARG_TIMEOUT)
    set(ARG_TIMEOUT 300)
  endif()
  if(NOT ARG_COST)
    set(ARG_COST 0)
  endif()
  string(REPLACE "/" "_" label ${prefix})
  foreach(name ${ARG_REAL_THREADS})
    if(NOT EXISTS ${ARG_DIR}/${name}.cpp)
      message(FATAL_ERROR "REAL_THREADS names ${name}, which is not a test of ${ARG_DIR}")
    endif()
  endforeach()
  file(GLOB tests CONFIGURE_DEPENDS ${ARG_DIR}/tst_*.cpp)
  foreach(src ${tests})
    get_filename_component(base ${src} NAME_WE)
    set(target test_${label}_${base})
    add_executable(${target} ${src})
    target_link_libraries(${target} PRIVATE trevasko_options Qt6::Test ${ARG_LIBS})
    if(TARGET trevasko_test_support)
      target_link_libraries(${target} PRIVATE trevasko_test_support)
    endif()
    add_test(NAME ${prefix}/${base} COMMAND ${target})
    set(environment QT_QPA_PLATFORM=offscreen ${ARG_ENVIRONMENT})
    if(base IN_LIST ARG_REAL_THREADS)
      list(APPEND environment QT_FATAL_WARNINGS=1)
    endif()
    set_tests_properties(${prefix}/${base} PROPERTIES
      ENVIRONMENT "${environment}"
      TIMEOUT ${ARG_TIMEOUT}
      COST ${ARG_COST})
  endforeach()
endfunction()

# trevasko_add_benchmarks(<prefix> [DIR <folder>] LIBS <targets>...)
# One Google Benchmark executable per bm_*.cpp in the folder, with the
# shared start of bench/support.
function(trevasko_add_benchmarks prefix)
  cmake_parse_arguments(ARG "" "DIR" "LIBS" ${ARGN})
  if(NOT ARG_DIR)
    set(ARG_DIR ${CMAKE_CURRENT_SOURCE_DIR})
  endif()
  string(REPLACE "/" "_" label ${prefix})
  file(GLOB benches CONFIGURE_DEPENDS ${ARG_DIR}/bm_*.cpp)
  foreach(src ${benches})
    get_filename_component(base ${src} NAME_WE)
    add_executable(bench_${label}_${base} ${src})
    target_link_libraries(bench_${label}_${base} PRIVATE
      trevasko_options benchmark::benchmark trevasko_bench_support ${ARG_LIBS})
  endforeach()
endfunction()

# trevasko_mirror_folders(<qtests|benchmarks> <folder>...)
# tests/ and bench/ mirror the library folders. A folder with a CMakeLists.txt
# of its own decides for itself; otherwise every tst_*.cpp (or bm_*.cpp) in it
# is linked to the library of the same folder (midi ->
# trevasko_midi).
function(trevasko_mirror_folders kind)
  foreach(dir ${ARGN})
    set(path ${CMAKE_CURRENT_SOURCE_DIR}/${dir})
    if(NOT IS_DIRECTORY ${path})
      continue()
    endif()
    if(EXISTS ${path}/CMakeLists.txt)
      add_subdirectory(${dir})
      continue()
    endif()
    string(REPLACE "/" "_" label ${dir})
    if(NOT TARGET trevasko_${label})
      continue()
    endif()
    if(kind STREQUAL "qtests")
      trevasko_add_qtests(${dir} DIR ${path} LIBS trevasko_${label})
    else()
      trevasko_add_benchmarks(${dir} DIR ${path} LIBS trevasko_${label})
    endif()
  endforeach()
endfunction()
