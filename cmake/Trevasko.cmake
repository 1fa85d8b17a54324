# Shared build settings and helpers for every target of the project.

set(TREVASKO_BUNDLE_DIR ${CMAKE_BINARY_DIR}/TrevaskoAdvancedEditor.app)
set(TREVASKO_BUNDLE_MACOS_DIR ${TREVASKO_BUNDLE_DIR}/Contents/MacOS)
set(TREVASKO_BUNDLE_RESOURCES_DIR ${TREVASKO_BUNDLE_DIR}/Contents/Resources)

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

# trevasko_add_qtests(<test-prefix> [DIR <folder>] [TIMEOUT <seconds>] [COST <n>] LIBS <targets>...)
# One Qt Test executable and one ctest test per tst_*.cpp in the folder
# (the calling folder by default). Tests run headless, each within TIMEOUT
# seconds (300 by default). ctest starts the tests of a higher COST first
# (0 by default), so a long one does not start last and hold up the run
# while the other jobs are done.
function(trevasko_add_qtests prefix)
  cmake_parse_arguments(ARG "" "DIR;TIMEOUT;COST" "LIBS;ENVIRONMENT" ${ARGN})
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
    set_tests_properties(${prefix}/${base} PROPERTIES
      ENVIRONMENT "QT_QPA_PLATFORM=offscreen;${ARG_ENVIRONMENT}"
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
# is linked to the library of the same folder (device/midi ->
# trevasko_device_midi).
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

# Precompiled headers: each program and library would otherwise parse the
# same Qt and standard headers again, which is most of a fresh build. A few
# shared headers are compiled once per tier of Qt modules (Qt Core, Widgets,
# or Widgets with Qt Quick), and every target of that tier reuses them, so a
# target never sees the headers of a module it does not link. A precompiled
# header is only valid for the definitions its headers test, and the Qt
# modules a target links decide its QT_*_LIB definitions, so the tier comes
# from those. Qt Test's own headers are left out: they test the test
# folder's path, which differs from folder to folder; what they include from
# Qt Core, Gui and Widgets is in, so the test programs share the libraries'
# tiers. Only system headers are precompiled: editing a project header
# rebuilds what it always did.
# -DCMAKE_DISABLE_PRECOMPILE_HEADERS=ON builds without them, which also shows
# a source that leans on them for an include it lacks.
set(TREVASKO_PCH_CORE
  <QAbstractItemModel> <QBitArray> <QByteArray> <QCborMap> <QCborValue> <QCoreApplication>
  <QDateTime> <QDebug> <QDir> <QFile> <QHash> <QList> <QLoggingCategory> <QMap> <QMetaEnum>
  <QMutex> <QObject> <QRect> <QRegularExpression> <QSet> <QString> <QStringList>
  <QTemporaryDir> <QThread> <QTimer> <QUrl> <QUuid> <QVariant> <QVariantMap>
  <algorithm> <array> <atomic> <chrono> <cmath> <cstdint> <cstring> <functional> <limits>
  <memory> <optional> <thread> <utility> <vector>)
set(TREVASKO_PCH_WIDGETS
  <QAbstractButton> <QApplication> <QCheckBox> <QColor> <QComboBox> <QFrame> <QIcon>
  <QImage> <QKeyEvent> <QLabel> <QLineEdit> <QPixmap> <QPushButton> <QRadioButton>
  <QRegion> <QScreen> <QSizePolicy> <QSpinBox> <QToolButton> <QVector4D> <QWidget>
  <QWindow>)

# trevasko_pch_tier(<out-var> <target>)
# The tier of the target's precompiled header, from the Qt modules it links
# directly or through other targets: core, widgets or quick; empty for a
# target with no precompiled header.
function(trevasko_pch_tier out target)
  set(seen)
  set(pending ${target})
  set(modules)
  while(pending)
    list(POP_FRONT pending item)
    if(item IN_LIST seen OR NOT TARGET ${item})
      continue()
    endif()
    list(APPEND seen ${item})
    if(item MATCHES "^Qt6::(.*)$")
      list(APPEND modules ${CMAKE_MATCH_1})
      continue()
    endif()
    get_target_property(imported ${item} IMPORTED)
    if(imported)
      continue()
    endif()
    set(links)
    get_target_property(type ${item} TYPE)
    if(NOT type STREQUAL "INTERFACE_LIBRARY")
      get_target_property(direct ${item} LINK_LIBRARIES)
      if(direct)
        list(APPEND links ${direct})
      endif()
    endif()
    get_target_property(interface ${item} INTERFACE_LINK_LIBRARIES)
    if(interface)
      list(APPEND links ${interface})
    endif()
    foreach(link ${links})
      if(link MATCHES "^\\$<LINK_ONLY:(.*)>$")
        set(link ${CMAKE_MATCH_1})
      endif()
      list(APPEND pending ${link})
    endforeach()
  endwhile()
  set(tier "")
  if("Quick" IN_LIST modules OR "QuickWidgets" IN_LIST modules)
    set(tier quick)
  elseif("Widgets" IN_LIST modules)
    set(tier widgets)
  elseif("Core" IN_LIST modules AND NOT "Gui" IN_LIST modules)
    set(tier core)
  endif()
  set(${out} ${tier} PARENT_SCOPE)
endfunction()

# trevasko_pch_donor(<tier>)
# The target that compiles the tier's precompiled header, linked to the same
# Qt modules (and so the same definitions and options) as its users.
function(trevasko_pch_donor tier)
  set(donor trevasko_pch_${tier})
  if(TARGET ${donor})
    return()
  endif()
  set(headers ${TREVASKO_PCH_CORE})
  set(modules Qt6::Core)
  if(tier MATCHES "^(widgets|quick)$")
    list(APPEND headers ${TREVASKO_PCH_WIDGETS})
    list(APPEND modules Qt6::Widgets)
  endif()
  if(tier STREQUAL "quick")
    list(APPEND modules Qt6::Quick Qt6::QuickWidgets)
  endif()
  set(source ${CMAKE_BINARY_DIR}/pch/${tier}.cpp)
  if(NOT EXISTS ${source})
    file(WRITE ${source} "// The ${tier} precompiled header's own translation unit.\n")
  endif()
  add_library(${donor} OBJECT ${source})
  set_target_properties(${donor} PROPERTIES AUTOMOC OFF AUTOUIC OFF AUTORCC OFF)
  target_link_libraries(${donor} PRIVATE trevasko_options ${modules})
  target_precompile_headers(${donor} PRIVATE ${headers})
endfunction()

# trevasko_precompile_headers(<folder>...)
# Gives every compiled target of the folders (and their subfolders) the
# precompiled header of its tier. Called once every target is linked.
function(trevasko_precompile_headers)
  if(CMAKE_DISABLE_PRECOMPILE_HEADERS)
    return()
  endif()
  set(dirs ${ARGN})
  while(dirs)
    list(POP_FRONT dirs dir)
    get_property(subdirs DIRECTORY ${dir} PROPERTY SUBDIRECTORIES)
    list(APPEND dirs ${subdirs})
    get_property(targets DIRECTORY ${dir} PROPERTY BUILDSYSTEM_TARGETS)
    foreach(target ${targets})
      get_target_property(type ${target} TYPE)
      if(NOT type MATCHES "^(EXECUTABLE|STATIC_LIBRARY|SHARED_LIBRARY|MODULE_LIBRARY)$"
         OR target MATCHES "^trevasko_pch_")
        continue()
      endif()
      trevasko_pch_tier(tier ${target})
      if(NOT tier)
        continue()
      endif()
      trevasko_pch_donor(${tier})
      set_target_properties(${target} PROPERTIES PRECOMPILE_HEADERS_REUSE_FROM trevasko_pch_${tier})
      # Loading a precompiled header costs a few CPU seconds. A program's
      # Q_OBJECT classes are in its .cpp files, whose moc output they
      # include, so automoc's own file for it compiles nothing but pays.
      get_target_property(automoc ${target} AUTOMOC)
      if(type STREQUAL "EXECUTABLE" AND automoc)
        get_target_property(binary_dir ${target} BINARY_DIR)
        set_source_files_properties(${binary_dir}/${target}_autogen/mocs_compilation.cpp
          TARGET_DIRECTORY ${target} PROPERTIES SKIP_PRECOMPILE_HEADERS ON)
      endif()
    endforeach()
  endwhile()
endfunction()
