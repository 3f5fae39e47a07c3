# The Debian package for clerks' PCs (`make package`): the program, its private libraries, mirtdb, the
# delivered files, a menu entry and the program's icon.

# The libraries find each other beside themselves; the programs find them through CMAKE_INSTALL_RPATH.
foreach(lib MirtPlatform MirtDataSpy MirtEncode MirtProcessBar MirtNumberText MirtDisplayGrid MirtComboRelation
            MirtFilter)
  if(TARGET ${lib})
    set_target_properties(${lib} PROPERTIES INSTALL_RPATH "$ORIGIN")
  endif()
endforeach()

# The icon is the picture the program draws for its windows, written at the theme's usual sizes.
set(MIRT_ICON_SIZES 16 32 48 64 128 256)
set(MIRT_ICON_DIR ${CMAKE_BINARY_DIR}/icons/hicolor)
add_executable(mirticon ${CMAKE_SOURCE_DIR}/resources/desktop/mirticon.cpp)
target_link_libraries(mirticon PRIVATE MirtManageCore Qt6::Gui)
set(icons)
foreach(size ${MIRT_ICON_SIZES})
  list(APPEND icons ${MIRT_ICON_DIR}/${size}x${size}/apps/mirtpeople.png)
  install(FILES ${MIRT_ICON_DIR}/${size}x${size}/apps/mirtpeople.png
    DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps)
endforeach()
# Leak reports of a sanitizer build must not fail the build over a tool that only paints.
add_custom_command(OUTPUT ${icons}
  COMMAND ${CMAKE_COMMAND} -E env ASAN_OPTIONS=detect_leaks=0 $<TARGET_FILE:mirticon> ${MIRT_ICON_DIR}
    ${MIRT_ICON_SIZES}
  DEPENDS mirticon
  COMMENT "Drawing the program's icon"
  VERBATIM)
add_custom_target(MirtIcons ALL DEPENDS ${icons})
install(FILES ${CMAKE_SOURCE_DIR}/resources/desktop/mirtpeople.desktop
  DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)

# Packing never builds: `make package` builds first, and the package test must not relink libraries that
# other tests are running at that moment.
set(CMAKE_SKIP_INSTALL_ALL_DEPENDENCY ON)
# What the package holds, and only that: `make package` builds this target, not the tests and benchmarks.
# The programs bring every library they link; an install() of a new target belongs here too.
add_custom_target(MirtPackaged)
add_dependencies(MirtPackaged MirtManage mirtdb MirtDeliveredDb MirtHomeFiles MirtIcons)

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME mirtpeople)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT "MirtPeople developers <dev@mirtpeople.invalid>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "personnel and salary database of a social welfare enterprise")
set(CPACK_PACKAGE_DESCRIPTION
  "Personnel roster, monthly salary and attendance, insurance policies, monthly\n\
and yearly reports and government forms of a firm that employs disabled\n\
workers. Each clerk works on a local SQLite database or on a shared PostgreSQL\n\
server; mirtdb fills a server's empty database.")
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION misc)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
# Debug information would carry the build machine's folders into the package.
set(CPACK_STRIP_FILES ON)
# The linked libraries give most dependencies; these are loaded at run time and so are named here:
# the SQL drivers, the font for Chinese text, Qt's own Chinese texts, and the icon theme whose folders
# the program's icon is installed into (without it the menu finds no icon). The platform library uses Qt's
# private interface, so the package needs the very Qt it was built with.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS
  "libqt6sql6-sqlite, libqt6sql6-psql, fonts-noto-cjk, qt6-translations-l10n, hicolor-icon-theme, qt6-base-abi (= ${Qt6_VERSION})")
include(CPack)
