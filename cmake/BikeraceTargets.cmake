# bikerace_glob_sources(VAR DIR...): every .cpp under the given folders, so adding a class needs no CMake edit.
function(bikerace_glob_sources var)
  set(all)
  foreach(dir IN LISTS ARGN)
    file(GLOB_RECURSE found CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/${dir}/*.cpp)
    list(APPEND all ${found})
  endforeach()
  set(${var} ${all} PARENT_SCOPE)
endfunction()

# bikerace_link_check(LIBRARY): links every object of LIBRARY with what LIBRARY itself links and
# nothing more, so that a call from it into a layer above fails the build even where a program of
# that layer would happen to pull the symbol in.
function(bikerace_link_check library)
  add_executable(${library}_link_check ${CMAKE_SOURCE_DIR}/cmake/link-check.cpp)
  target_link_libraries(${library}_link_check PRIVATE "$<LINK_LIBRARY:WHOLE_ARCHIVE,${library}>")
endfunction()

# bikerace_check_leaks_past_gl_driver(TARGET): for programs that draw. In sanitizer builds the leak
# checker then names Mesa's own leftovers and leaves them out, so it still reports ours.
function(bikerace_check_leaks_past_gl_driver target)
  target_sources(${target} PRIVATE ${CMAKE_SOURCE_DIR}/cmake/DriverLeakSuppressions.cpp)
  target_link_libraries(${target} PRIVATE ${CMAKE_DL_LIBS})
endfunction()
