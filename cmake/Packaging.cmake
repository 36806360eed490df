# Install layout and packages: a Debian package on Linux, a zip on Windows.
include(GNUInstallDirs)

if(WIN32)
  # A folder to unpack and run in: the program beside its example matrix.
  install(TARGETS tritable RUNTIME DESTINATION .)
  install(FILES README.md examples/filematr.dat DESTINATION .)
  set(CPACK_GENERATOR ZIP)
  set(CPACK_SYSTEM_NAME win32)
else()
  install(TARGETS tritable RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
  find_program(GZIP gzip)
  if(GZIP)
    # Debian keeps manual pages compressed.
    set(man_page ${CMAKE_BINARY_DIR}/man/tritable.1.gz)
    add_custom_command(OUTPUT ${man_page}
                       COMMAND ${CMAKE_COMMAND} -E copy ${CMAKE_SOURCE_DIR}/man/tritable.1
                               ${CMAKE_BINARY_DIR}/man/tritable.1
                       COMMAND ${GZIP} -9nf ${CMAKE_BINARY_DIR}/man/tritable.1
                       DEPENDS man/tritable.1 VERBATIM)
    add_custom_target(man_page ALL DEPENDS ${man_page})
  else()
    set(man_page man/tritable.1)
  endif()
  install(FILES ${man_page} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
  set(CPACK_GENERATOR DEB)
endif()

set(CPACK_PACKAGE_NAME tritable)
set(CPACK_PACKAGE_VENDOR "The tritable developers")
set(CPACK_PACKAGE_CONTACT "The tritable developers <tritable@example.org>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY
    "show a sparse lower-triangular matrix file as a table and check it for stored zeros")
set(CPACK_PACKAGE_DESCRIPTION
    "tritable reads filematr.dat, a square matrix stored as its diagonal and its strictly
lower triangle in compressed rows, writes the lower triangle and the diagonal as a
column-aligned table to output.txt, reports every stored zero and shows the table in less.
With --picture it also draws the pattern of the stored entries, every stored zero in red,
to output.png.")
set(CPACK_PACKAGE_DIRECTORY ${CMAKE_BINARY_DIR}/packages)
set(CPACK_STRIP_FILES ON)

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "less")
find_program(DPKG_SHLIBDEPS dpkg-shlibdeps)
if(DPKG_SHLIBDEPS)
  # Adds the C and C++ runtimes and zlib1g, each with its version.
  set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
else()
  set(CPACK_DEBIAN_PACKAGE_DEPENDS "less, zlib1g")
endif()

include(CPack)

# The zip is cross-built from a Linux build tree, in a build of its own.
option(TRITABLE_PACKAGE_WIN32 "Also cross-build the Windows zip" OFF)
if(TRITABLE_PACKAGE_WIN32)
  set(win32_dir ${CMAKE_BINARY_DIR}/win32)
  add_custom_target(package_win32 ALL
    COMMAND ${CMAKE_COMMAND} -S ${CMAKE_SOURCE_DIR} -B ${win32_dir} -G Ninja
            --toolchain ${CMAKE_SOURCE_DIR}/cmake/mingw-w64-i686.cmake
            -DCMAKE_BUILD_TYPE=Release -DTRITABLE_TESTS=OFF -DTRITABLE_WERROR=ON
    COMMAND ${CMAKE_COMMAND} --build ${win32_dir}
    COMMAND ${CMAKE_CPACK_COMMAND} --config ${win32_dir}/CPackConfig.cmake
            -B ${CMAKE_BINARY_DIR}/packages
    USES_TERMINAL VERBATIM)
endif()

option(TRITABLE_PACKAGE_TEST "Test the built packages" OFF)
if(TRITABLE_PACKAGE_TEST)
  add_test(NAME installed_package
           COMMAND sh ${CMAKE_SOURCE_DIR}/tests/package/install_test.sh
                   ${CMAKE_BINARY_DIR}/packages ${CMAKE_SOURCE_DIR}/examples)
endif()
