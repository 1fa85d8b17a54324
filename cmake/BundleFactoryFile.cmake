# Puts a factory file the build made into the build's bundle:
#   cmake -DSOURCE=<factory file> -DTARGET=<the bundle's file>
#         -DRECORD=<record> -P BundleFactoryFile.cmake
# The bundle's file is replaced when it is missing or still holds what this
# build folder last put there, whose SHA-256 the record keeps. Anything else
# there may be a file an earlier version of the program saved into its
# bundle (the user's library or settings, from before the user's data
# folder): it stays, for the data folder to take over, and the build says
# so. The record is touched either way, so the step runs again only when the
# factory file changes.
cmake_minimum_required(VERSION 3.25)

file(SHA256 "${SOURCE}" factory)
set(recorded "")
if(EXISTS "${RECORD}")
  file(READ "${RECORD}" recorded)
  string(STRIP "${recorded}" recorded)
endif()
set(held "")
if(EXISTS "${TARGET}" AND NOT IS_DIRECTORY "${TARGET}")
  file(SHA256 "${TARGET}" held)
endif()

if(held STREQUAL factory)
  # Already the factory file.
elseif((NOT EXISTS "${TARGET}" AND NOT IS_SYMLINK "${TARGET}")
       OR (NOT held STREQUAL "" AND held STREQUAL recorded))
  get_filename_component(folder "${TARGET}" DIRECTORY)
  file(MAKE_DIRECTORY "${folder}")
  # Beside the file, then renamed over it: the bundle never holds part of it.
  file(COPY_FILE "${SOURCE}" "${TARGET}.part")
  file(RENAME "${TARGET}.part" "${TARGET}")
else()
  message(STATUS "Kept ${TARGET}: not the factory file this build folder put there (an "
                 "earlier version of the program may have saved the user's file there, for the "
                 "user's data folder to take over); remove it for the current factory file")
  file(TOUCH "${RECORD}")
  return()
endif()
file(WRITE "${RECORD}" "${factory}\n")
