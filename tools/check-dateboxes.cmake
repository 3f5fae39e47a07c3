# Every date a window takes is typed into the date box of platform/ui (DateField.h, or makeDatePicker of
# WindowKit.h); a plain Qt date editor takes keys section by section and stores other days than typed. Run
# by CTest as `dateboxes`:
#   cmake -DSOURCE_DIR=<repository> -P tools/check-dateboxes.cmake
cmake_minimum_required(VERSION 3.20)
if(NOT SOURCE_DIR)
  message(FATAL_ERROR "SOURCE_DIR is not set")
endif()

file(GLOB_RECURSE files RELATIVE ${SOURCE_DIR} ${SOURCE_DIR}/*.h ${SOURCE_DIR}/*.cpp)
list(FILTER files EXCLUDE REGEX "^(build[^/]*|platform/ui)/")
# `new QDateEdit(`, a member or local `QDateTimeEdit box(` / `box{` / `box;`, or a class derived from one.
set(made "new[ \t]+Q(Date|DateTime)Edit[ \t]*[({]")
set(local "(^|[^:A-Za-z0-9_*&<])Q(Date|DateTime)Edit[ \t]+[A-Za-z_][A-Za-z0-9_]*[ \t]*[({;]")
set(derived "public[ \t]+Q(Date|DateTime)Edit([^A-Za-z0-9_]|$)")
set(faults "")
foreach(file IN LISTS files)
  file(STRINGS ${SOURCE_DIR}/${file} lines REGEX "Q(Date|DateTime)Edit")
  foreach(line IN LISTS lines)
    if(line MATCHES "^[ \t]*//")
      continue()
    endif()
    if(line MATCHES "${made}" OR line MATCHES "${local}" OR line MATCHES "${derived}")
      string(STRIP "${line}" shown)
      set(faults "${faults}\n  ${file}: ${shown}")
    endif()
  endforeach()
endforeach()

if(faults)
  message(FATAL_ERROR "A plain date editor is made outside platform/ui (use Platform::DateEdit, DateField or "
                      "makeDatePicker):${faults}")
endif()
message(STATUS "Every date box is the typed one")
