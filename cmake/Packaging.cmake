# Install layout and packages: a Debian package on Linux, a zip on Windows.
# Every file installed besides the program is made when the tree is
# configured, so `cmake --install` works after a build of the program alone
# (the `run` workflow); the sources they come from are configure dependencies.
include(GNUInstallDirs)

set(CPACK_PACKAGE_NAME tritable)
set(CPACK_PACKAGE_VENDOR "The tritable developers")
set(CPACK_PACKAGE_CONTACT "The tritable developers <tritable@example.org>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY
    "show a sparse lower-triangular matrix file as a table and report stored zeros")
# Debian's tools want lines of at most 80 characters here.
set(CPACK_PACKAGE_DESCRIPTION
    "tritable reads filematr.dat, a square matrix stored as its diagonal and its
strictly lower triangle in compressed rows, writes the lower triangle and the
diagonal as a column-aligned table to output.txt, reports every stored zero and
shows the table in less. With --picture it also draws the pattern of the stored
entries, every stored zero in red, to output.png.")
set(CPACK_PACKAGE_DIRECTORY ${CMAKE_BINARY_DIR}/packages)
set(CPACK_STRIP_FILES ON)

set(packaging_dir ${CMAKE_BINARY_DIR}/packaging)
file(MAKE_DIRECTORY ${packaging_dir})

# Writes <source> to <output> with CR LF line ends, for Windows' own tools.
function(tritable_crlf_copy source output)
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${source})
  file(READ ${source} text)
  string(REPLACE "\r\n" "\n" text "${text}")
  string(REPLACE "\n" "\r\n" text "${text}")
  file(WRITE ${output} "${text}")
endfunction()

# Compresses <source> to <output> as Debian wants: best compression, no name
# or time stamp in the header. Sets <output_var> to what is to be installed,
# the uncompressed file where there is no gzip.
function(tritable_gzip source output output_var)
  find_program(GZIP gzip)
  if(NOT GZIP)
    set(${output_var} ${source} PARENT_SCOPE)
    return()
  endif()
  if(NOT EXISTS ${output} OR ${source} IS_NEWER_THAN ${output})
    execute_process(COMMAND ${GZIP} -9n -c ${source} OUTPUT_FILE ${output}
                    RESULT_VARIABLE failed)
    if(failed)
      file(REMOVE ${output})
      message(FATAL_ERROR "gzip could not compress ${source}")
    endif()
  endif()
  set(${output_var} ${output} PARENT_SCOPE)
endfunction()

if(WIN32)
  # A folder to unpack and run in: the program beside its example matrix.
  tritable_crlf_copy(${CMAKE_SOURCE_DIR}/LICENSE ${packaging_dir}/LICENSE.txt)
  tritable_crlf_copy(${CMAKE_SOURCE_DIR}/README.md ${packaging_dir}/README.md)
  install(TARGETS tritable RUNTIME DESTINATION .)
  install(FILES ${packaging_dir}/README.md ${packaging_dir}/LICENSE.txt
                examples/filematr.dat DESTINATION .)
  set(CPACK_GENERATOR ZIP)
  set(CPACK_SYSTEM_NAME win32)
else()
  install(TARGETS tritable RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})

  configure_file(man/tritable.1 ${packaging_dir}/tritable.1 COPYONLY)
  tritable_gzip(${packaging_dir}/tritable.1 ${packaging_dir}/tritable.1.gz man_page)
  install(FILES ${man_page} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)

  # Debian's machine-readable copyright file, from the notice and the terms
  # in LICENSE: the terms indented by one space, an empty line as " .".
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/LICENSE)
  file(READ ${CMAKE_SOURCE_DIR}/LICENSE license)
  if(NOT license MATCHES "\nCopyright \\(c\\) ([^\n]+)\n+(.+)$")
    message(FATAL_ERROR "LICENSE has no line \"Copyright (c) <year> <holder>\"")
  endif()
  set(TRITABLE_COPYRIGHT "${CMAKE_MATCH_1}")
  string(STRIP "${CMAKE_MATCH_2}" license_terms)
  string(REGEX REPLACE "\n[ \t]*\n" "\n.\n" license_terms "${license_terms}")
  string(REPLACE "\n" "\n " license_terms " ${license_terms}")
  set(TRITABLE_LICENSE_TEXT "${license_terms}")
  configure_file(cmake/debian/copyright.in ${packaging_dir}/copyright @ONLY)

  # A native package's changelog; its newest entry takes the version from
  # project(). For a new version, write the old one into that entry and add
  # a new entry above it.
  configure_file(cmake/debian/changelog.in ${packaging_dir}/changelog @ONLY)
  tritable_gzip(${packaging_dir}/changelog ${packaging_dir}/changelog.gz changelog)
  install(FILES ${packaging_dir}/copyright ${changelog} DESTINATION ${CMAKE_INSTALL_DOCDIR})

  set(CPACK_GENERATOR DEB)
endif()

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

# The zip is cross-built from a Linux build tree, in a build of its own with
# the same warnings setting.
option(TRITABLE_PACKAGE_WIN32 "Also cross-build the Windows zip" OFF)
if(TRITABLE_PACKAGE_WIN32)
  set(win32_dir ${CMAKE_BINARY_DIR}/win32)
  add_custom_target(package_win32 ALL
    COMMAND ${CMAKE_COMMAND} -S ${CMAKE_SOURCE_DIR} -B ${win32_dir} -G Ninja
            --toolchain ${CMAKE_SOURCE_DIR}/cmake/mingw-w64-i686.cmake
            -DCMAKE_BUILD_TYPE=Release -DTRITABLE_TESTS=OFF -DTRITABLE_WERROR=${TRITABLE_WERROR}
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
  add_test(NAME install_after_run
           COMMAND sh ${CMAKE_SOURCE_DIR}/tests/package/install_after_run.sh
                   ${CMAKE_COMMAND} ${CMAKE_SOURCE_DIR})
endif()
