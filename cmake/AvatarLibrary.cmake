# One static library per source folder, linking only the folders below it.
#
# A library's headers are visible only to what links it. Each library stages
# its own listed headers under the build tree (as links, by their path below
# src/, so includes read "model/Layer.h" as everywhere else) and offers that
# folder as its include path. An include of a header whose library is not
# linked, such as one of a higher folder, then fails to compile:
#
#   src/files/AvatarFile.cpp: fatal error: editor/Layers.h: No such file or directory
#
# and a cycle among the libraries stops the configure step (see
# avatar_check_layering below).

set(AVATAR_SOURCE_ROOT ${CMAKE_SOURCE_DIR}/src)

# avatar_library(NAME
#   SOURCES a.cpp ...          sources, relative to the calling folder
#   HEADERS a.h ...            headers, relative to the calling folder
#   DEPENDS avatar_engine ...  libraries of ours below this one
#   LIBS PkgConfig::X ...)     outside libraries
function(avatar_library name)
  cmake_parse_arguments(PARSE_ARGV 1 LIB "" "" "SOURCES;HEADERS;DEPENDS;LIBS")
  set(stage ${CMAKE_BINARY_DIR}/include/${name})
  # Headers taken off the list must stop being visible: the stage is made afresh.
  file(REMOVE_RECURSE ${stage})
  foreach(header IN LISTS LIB_HEADERS)
    cmake_path(ABSOLUTE_PATH header BASE_DIRECTORY ${CMAKE_CURRENT_SOURCE_DIR} NORMALIZE OUTPUT_VARIABLE from)
    if(NOT EXISTS ${from})
      message(FATAL_ERROR "${name}: the listed header ${header} does not exist")
    endif()
    cmake_path(RELATIVE_PATH from BASE_DIRECTORY ${AVATAR_SOURCE_ROOT} OUTPUT_VARIABLE relative)
    cmake_path(GET relative PARENT_PATH folder)
    file(MAKE_DIRECTORY ${stage}/${folder})
    file(CREATE_LINK ${from} ${stage}/${relative} SYMBOLIC)
  endforeach()

  add_library(${name} STATIC ${LIB_SOURCES} ${LIB_HEADERS})
  target_include_directories(${name} PUBLIC ${stage})
  target_compile_options(${name} PRIVATE ${AVATAR_WARNINGS})
  target_link_libraries(${name} PUBLIC ${LIB_DEPENDS} ${LIB_LIBS})
  set_property(GLOBAL APPEND PROPERTY AVATAR_LIBRARIES ${name})
  set_property(GLOBAL PROPERTY AVATAR_DEPENDS_${name} ${LIB_DEPENDS})
endfunction()

function(_avatar_visit library path)
  if(library IN_LIST path)
    list(APPEND path ${library})
    list(JOIN path " -> " chain)
    message(FATAL_ERROR "The libraries of src/ form a cycle: ${chain}")
  endif()
  get_property(done GLOBAL PROPERTY AVATAR_VISITED_${library})
  if(done)
    return()
  endif()
  get_property(known GLOBAL PROPERTY AVATAR_LIBRARIES)
  if(NOT library IN_LIST known)
    message(FATAL_ERROR "${library} is linked as a library of src/ but none of that name is defined")
  endif()
  get_property(depends GLOBAL PROPERTY AVATAR_DEPENDS_${library})
  list(APPEND path ${library})
  foreach(d IN LISTS depends)
    _avatar_visit(${d} "${path}")
  endforeach()
  set_property(GLOBAL PROPERTY AVATAR_VISITED_${library} TRUE)
endfunction()

# Static libraries may link each other in a circle as far as CMake cares;
# the layering may not.
function(avatar_check_layering)
  get_property(libraries GLOBAL PROPERTY AVATAR_LIBRARIES)
  foreach(library IN LISTS libraries)
    _avatar_visit(${library} "")
  endforeach()
endfunction()
