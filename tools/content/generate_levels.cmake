# Makes the level data with level_tool and proves it, unless data made from the same
# sources is at hand. The generator is deterministic, so data is keyed by a hash of the
# sources it is built from and shared by every build of the tree (a sanitizer build
# reuses what the debug build made instead of generating again, slowly).
#   cmake -DLEVEL_TOOL=... -DSOURCE_DIR=... -DSHARED=... -DOUT=... -DSTAMP=... -P generate_levels.cmake
file(GLOB_RECURSE sources RELATIVE ${SOURCE_DIR}
  ${SOURCE_DIR}/engine/*.cpp ${SOURCE_DIR}/engine/*.h
  ${SOURCE_DIR}/framework/*.cpp ${SOURCE_DIR}/framework/*.h
  ${SOURCE_DIR}/puzzle/*.cpp ${SOURCE_DIR}/puzzle/*.h
  ${SOURCE_DIR}/tools/levels/*.cpp ${SOURCE_DIR}/tools/levels/*.h)
list(SORT sources)
set(digest "")
foreach(source ${sources})
  file(MD5 ${SOURCE_DIR}/${source} one)
  string(APPEND digest "${source} ${one}\n")
endforeach()
string(MD5 key "${digest}")
set(hash_file ${OUT}.sources_md5)

if(EXISTS ${OUT} AND EXISTS ${hash_file})
  file(READ ${hash_file} made_from)
  if(made_from STREQUAL key)
    file(TOUCH ${STAMP})
    return()
  endif()
endif()

set(shared ${SHARED}/${key})
if(NOT EXISTS ${shared})
  string(RANDOM LENGTH 8 token)
  set(fresh ${shared}.new-${token})
  execute_process(COMMAND ${LEVEL_TOOL} generate --out ${fresh} RESULT_VARIABLE failed)
  if(failed)
    file(REMOVE_RECURSE ${fresh})
    message(FATAL_ERROR "level_tool generate failed")
  endif()
  execute_process(COMMAND ${LEVEL_TOOL} check ${fresh} RESULT_VARIABLE failed)
  if(failed)
    file(REMOVE_RECURSE ${fresh})
    message(FATAL_ERROR "level_tool check found problems in the level data")
  endif()
  # Another build may have finished the same data meanwhile; either copy is the same.
  if(EXISTS ${shared})
    file(REMOVE_RECURSE ${fresh})
  else()
    file(RENAME ${fresh} ${shared})
  endif()
endif()

file(REMOVE_RECURSE ${OUT})
file(COPY ${shared}/ DESTINATION ${OUT})
file(WRITE ${hash_file} ${key})
file(TOUCH ${STAMP})
