# Which way the includes may run (see "Layers" in README.md); run by CTest as `layers`:
#   cmake -DSOURCE_DIR=<repository> -P tools/check-layers.cmake
# - platform/ includes only platform/ (and Qt and the system);
# - public/ includes only public/ and platform/;
# - a module (mdl*) never includes a window (frm*), except the start-up module, which with ModuleRoutes.cpp
#   is the composition root that knows the windows.
cmake_minimum_required(VERSION 3.20)
if(NOT SOURCE_DIR)
  message(FATAL_ERROR "SOURCE_DIR is not set")
endif()

set(module_may_include_windows shell/mdlInitApp.cpp)
set(faults "")

# The quoted includes of a file, one list entry each.
function(quoted_includes file out)
  file(STRINGS ${file} lines REGEX "^[ \t]*#[ \t]*include[ \t]*\"")
  set(names "")
  foreach(line IN LISTS lines)
    string(REGEX REPLACE "^[ \t]*#[ \t]*include[ \t]*\"([^\"]+)\".*" "\\1" name "${line}")
    list(APPEND names ${name})
  endforeach()
  set(${out} ${names} PARENT_SCOPE)
endfunction()

# Files of `layer` may include only what is found beside them or under one of `roots`.
function(check_layer layer roots)
  file(GLOB_RECURSE files RELATIVE ${SOURCE_DIR} ${SOURCE_DIR}/${layer}/*.h ${SOURCE_DIR}/${layer}/*.cpp)
  # A library's bench/ folder holds benchmark programs, which may use the test support like any test.
  list(FILTER files EXCLUDE REGEX "/bench/")
  foreach(file IN LISTS files)
    get_filename_component(dir ${SOURCE_DIR}/${file} DIRECTORY)
    quoted_includes(${SOURCE_DIR}/${file} names)
    foreach(name IN LISTS names)
      if(EXISTS ${dir}/${name} OR name MATCHES "\\.moc$|^moc_|^ui_")
        continue()
      endif()
      set(found FALSE)
      foreach(root IN LISTS roots)
        if(EXISTS ${SOURCE_DIR}/${root}/${name})
          set(found TRUE)
        endif()
      endforeach()
      if(NOT found)
        set(faults "${faults}\n  ${file} includes \"${name}\", which is above ${layer}/" PARENT_SCOPE)
      endif()
    endforeach()
  endforeach()
endfunction()

check_layer(platform "platform")
# A public library's headers are found under public/ or, for some, in the library's own folder.
file(GLOB libraries RELATIVE ${SOURCE_DIR} LIST_DIRECTORIES true ${SOURCE_DIR}/public/*)
check_layer(public "public;${libraries};platform")

foreach(area shell personnel settings salary reports)
  file(GLOB files RELATIVE ${SOURCE_DIR} ${SOURCE_DIR}/${area}/mdl*.h ${SOURCE_DIR}/${area}/mdl*.cpp)
  foreach(file IN LISTS files)
    if(file IN_LIST module_may_include_windows)
      continue()
    endif()
    quoted_includes(${SOURCE_DIR}/${file} names)
    foreach(name IN LISTS names)
      if(name MATCHES "(^|/)frm[A-Z][^/]*$")
        set(faults "${faults}\n  module ${file} includes the window \"${name}\"")
      endif()
    endforeach()
  endforeach()
endforeach()

if(faults)
  message(FATAL_ERROR "Includes against the layers:${faults}")
endif()
message(STATUS "Layers hold")
