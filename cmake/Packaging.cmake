# Installing (`cmake --install build --prefix P`) and the Debian package (`cpack -G DEB` in the
# build folder). Both lay the files out the same way:
#   P/bin                        torvane, torvane-cli, vemo, tutorial
#   P/lib/<multiarch>/torvane    libvemo32.so, the modules it loads from its own folder, vemo.ini,
#                                vemo-window (the viewer's windows, which vemo runs)
#   P/share                      help, desktop entry, metainfo, icons, man pages, bash completion
# Every run path is relative to the program ($ORIGIN), so the tree works wherever it is unpacked.

set(TORVANE_APP_ID com.marlowen.Torvane)

# The version the programs give is the package's.
target_compile_definitions(torvane-cli PRIVATE TORVANE_VERSION="${PROJECT_VERSION}")
target_compile_definitions(vemo PRIVATE TORVANE_VERSION="${PROJECT_VERSION}")
target_compile_definitions(torvane PRIVATE TORVANE_APP_ID="${TORVANE_APP_ID}")

install(TARGETS torvane torvane-cli vemo tutorial RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
# The planner and the CLI load libvemo32 by name; vemo-window links it from their shared folder.
set_target_properties(torvane torvane-cli PROPERTIES
  INSTALL_RPATH "$ORIGIN/${TORVANE_BIN_TO_PRIVATE}")
set_target_properties(torvane torvane-cli PROPERTIES BUILD_RPATH "$ORIGIN")
install(TARGETS vemo32 vemo32_qtui vemo32_dialup vemo32_qtnotice
        LIBRARY DESTINATION ${TORVANE_PRIVATE_LIBDIR})
install(FILES docengine/engine/vemo.ini DESTINATION ${TORVANE_PRIVATE_LIBDIR})
install(TARGETS vemo-window RUNTIME DESTINATION ${TORVANE_PRIVATE_LIBDIR})
set_target_properties(vemo-window PROPERTIES INSTALL_RPATH "$ORIGIN")

set(dist ${PROJECT_SOURCE_DIR}/packaging)
install(FILES ${dist}/${TORVANE_APP_ID}.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${dist}/${TORVANE_APP_ID}.metainfo.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
install(FILES ${dist}/icons/${TORVANE_APP_ID}.svg
        DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)
foreach(size 16 24 32 48 64 128 256)
  install(FILES ${dist}/icons/${size}.png RENAME ${TORVANE_APP_ID}.png
          DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps)
endforeach()
install(FILES ${dist}/completion/torvane-cli
        DESTINATION ${CMAKE_INSTALL_DATADIR}/bash-completion/completions)

# Man pages and the package's changelog are installed compressed, as Debian keeps them.
set(compressed)
foreach(page torvane.1 torvane-cli.1 vemo.1 tutorial.1)
  set(out ${CMAKE_BINARY_DIR}/share/man/man1/${page}.gz)
  add_custom_command(OUTPUT ${out}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/share/man/man1
    COMMAND gzip -9nc ${dist}/man/${page} > ${out}
    DEPENDS ${dist}/man/${page} VERBATIM)
  list(APPEND compressed ${out})
  install(FILES ${out} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
endforeach()
set(changelog ${CMAKE_BINARY_DIR}/share/doc/torvane/changelog.gz)
add_custom_command(OUTPUT ${changelog}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/share/doc/torvane
  COMMAND gzip -9nc ${dist}/changelog > ${changelog}
  DEPENDS ${dist}/changelog VERBATIM)
add_custom_target(packaging_files ALL DEPENDS ${compressed} ${changelog})
install(FILES ${changelog} ${dist}/copyright DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/torvane)

# Tests of what is installed and packaged; the package test builds the whole .deb.
set(checks ${dist}/tests)
find_package(Qt6 REQUIRED COMPONENTS Core)
torvane_add_gtest(command_line_manners_test SOURCES ${checks}/command_line_test.cpp LIBS Qt6::Core)
target_compile_definitions(command_line_manners_test PRIVATE
  TORVANE_PROGRAM="$<TARGET_FILE:torvane>" VEMO_PROGRAM="$<TARGET_FILE:vemo>"
  TORVANE_CLI="$<TARGET_FILE:torvane-cli>" TORVANE_VERSION="${PROJECT_VERSION}")
add_dependencies(command_line_manners_test torvane vemo torvane-cli)
add_test(NAME torvane_cli_completion_test
  COMMAND bash ${checks}/completion_test.sh ${dist}/completion/torvane-cli $<TARGET_FILE:torvane-cli>)
add_test(NAME metainfo_test
  COMMAND appstreamcli validate --no-net ${dist}/${TORVANE_APP_ID}.metainfo.xml)
# A sanitized build is never what is installed or packaged, and its programs cannot be run as
# installed: GCC's AddressSanitizer runtime makes every dlopen its own, so the run path of the
# program asking is not searched and torvane-cli does not find the engine.
if(NOT TORVANE_SANITIZE)
  add_test(NAME install_test
    COMMAND bash ${checks}/install_test.sh ${CMAKE_BINARY_DIR} ${PROJECT_SOURCE_DIR})
  add_test(NAME package_test
    COMMAND bash ${checks}/package_test.sh ${CMAKE_BINARY_DIR} ${PROJECT_SOURCE_DIR})
  set_tests_properties(package_test PROPERTIES LABELS slow TIMEOUT 600)
  set_tests_properties(install_test PROPERTIES LABELS slow)
endif()
set_tests_properties(torvane_cli_completion_test metainfo_test PROPERTIES LABELS fast)

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME torvane)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT "Halvick Software <support@halvick.example>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY
  "planner to pay off debts faster: Torvane and the vemo viewer")
set(CPACK_PACKAGE_DESCRIPTION
  "Torvane is a desktop planner for paying off debts faster. It lists your
debts, take-home pay and the extra money you can spare each month (Attack
Money), and works out month by month when every debt is paid off with the
debt snowball: the money freed by each paid-off debt goes on to the next
one. It compares two plans and other payoff orders, shows the interest
saved, keeps a log of what was really paid, and prints a payment schedule
and a summary through its document engine vemo32. The viewer vemo previews
and prints these documents and saves them as PDF. The planner's windows are
titled Marlowen. The command-line companion torvane-cli computes schedules
and reports without a window.")
set(CPACK_PACKAGE_INSTALL_DIRECTORY torvane)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION misc)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# dpkg-shlibdeps finds the private library through the programs' run paths.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS_PRIVATE_DIRS ${CMAKE_INSTALL_PREFIX}/${TORVANE_PRIVATE_LIBDIR})
# Qt loads these by name, so no linked library names them: the SVG icon engine and image reader,
# and the fonts the windows and reports are measured in.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "libqt6svg6, fonts-liberation")
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "cups")
set(CPACK_DEBIAN_PACKAGE_GENERATE_SHLIBS OFF)
include(CPack)
