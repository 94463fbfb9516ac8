# zel_library(<target> [DEPS <targets>...])
# A library of this tree: sources under src/, public headers under include/. Shared, so that the host
# executables and the dlopen'ed plug-ins share one instance of every registry. Nothing replaces a
# library's own functions from outside, so its calls to them are bound and inlined there, not reached
# through the PLT.
function(zel_library target)
  cmake_parse_arguments(L "" "" "DEPS" ${ARGN})
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/src/*.cpp)
  if(sources)
    add_library(${target} SHARED ${sources})
    target_compile_options(${target} PRIVATE -fno-semantic-interposition)
    target_include_directories(${target} PUBLIC ${CMAKE_CURRENT_SOURCE_DIR}/include)
    target_link_libraries(${target} PUBLIC ${L_DEPS})
  else()
    add_library(${target} INTERFACE)
    target_include_directories(${target} INTERFACE ${CMAKE_CURRENT_SOURCE_DIR}/include)
    target_link_libraries(${target} INTERFACE ${L_DEPS})
  endif()
endfunction()
