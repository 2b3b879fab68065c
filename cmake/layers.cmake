# One library per layer folder. Each layer sees only its own headers and those
# of the layers it links: the build gives it an include folder holding a link to
# each visible layer, so an include of a higher layer fails to compile.

# g++ 12 reports false -Wrestrict errors on std::string concatenation when optimising.
set(GAME_WARNINGS -Wall -Wextra -Werror -Wno-missing-field-initializers $<$<CXX_COMPILER_ID:GNU>:-Wno-restrict>)
if(GAME_SANITIZE)
  # The sanitizers' instrumentation makes g++ 12 see uninitialised members inside the
  # standard library (std::regex, std::function) that are not there.
  list(APPEND GAME_WARNINGS $<$<CXX_COMPILER_ID:GNU>:-Wno-maybe-uninitialized>)
endif()

function(game_layer name)
  cmake_parse_arguments(ARG "" "" "DEPS" ${ARGN})
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS
    ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/*.h)
  list(FILTER sources EXCLUDE REGEX "/main_[^/]*\\.cpp$")
  set(shim ${CMAKE_BINARY_DIR}/layers/${name})
  file(MAKE_DIRECTORY ${shim})
  if(NOT EXISTS ${shim}/${name})
    file(CREATE_LINK ${CMAKE_CURRENT_SOURCE_DIR} ${shim}/${name} SYMBOLIC)
  endif()
  set(cpp_sources ${sources})
  list(FILTER cpp_sources INCLUDE REGEX "\\.cpp$")
  if(cpp_sources)
    add_library(${name} STATIC ${sources})
    target_include_directories(${name} PUBLIC ${shim})
    target_compile_options(${name} PRIVATE ${GAME_WARNINGS})
    target_link_libraries(${name} PUBLIC ${ARG_DEPS})
  else()
    add_library(${name} INTERFACE)
    target_include_directories(${name} INTERFACE ${shim})
    target_link_libraries(${name} INTERFACE ${ARG_DEPS})
  endif()
  set_property(GLOBAL APPEND PROPERTY GAME_LAYERS ${name})
endfunction()
