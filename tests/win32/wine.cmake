# The Windows build's tests run under Wine, in a prefix of the build tree. The
# prefix is set up at build time, not by a test: discovering the Google Test
# cases runs the test programs as soon as CTest starts, before any test.
if(NOT CMAKE_CROSSCOMPILING_EMULATOR)
  message(WARNING "No Wine found: the Windows tests are built but cannot run here")
  return()
endif()
find_program(TRITABLE_WINEBOOT wineboot REQUIRED)
find_program(TRITABLE_WINESERVER wineserver REQUIRED)

set(TRITABLE_WINEPREFIX ${CMAKE_BINARY_DIR}/wineprefix)
set(TRITABLE_WINE_ENV WINEPREFIX=${TRITABLE_WINEPREFIX} WINEDEBUG=-all)

add_custom_command(
  OUTPUT ${TRITABLE_WINEPREFIX}/system.reg
  # Nothing here needs Mono or Gecko, and their installers would ask for them.
  COMMAND ${CMAKE_COMMAND} -E env ${TRITABLE_WINE_ENV} WINEDLLOVERRIDES=mscoree,mshtml=
          ${TRITABLE_WINEBOOT} --init
  COMMAND ${CMAKE_COMMAND} -E env ${TRITABLE_WINE_ENV} ${TRITABLE_WINESERVER} -w
  COMMENT "Setting up the Wine prefix"
  VERBATIM
)
add_custom_target(tritable_wine_prefix ALL DEPENDS ${TRITABLE_WINEPREFIX}/system.reg)

# Every test program, and its discovery, runs in that prefix.
set(CMAKE_CROSSCOMPILING_EMULATOR
    ${CMAKE_COMMAND} -E env ${TRITABLE_WINE_ENV} ${CMAKE_CROSSCOMPILING_EMULATOR})

# The whole program with Wine's Notepad, in a virtual display.
find_program(TRITABLE_BASH bash REQUIRED)
add_executable(tritable_decoy_notepad win32/decoy_notepad.cpp)
add_test(NAME notepad_e2e
         COMMAND ${TRITABLE_BASH} ${CMAKE_CURRENT_SOURCE_DIR}/win32/notepad_e2e.sh
                 $<TARGET_FILE:tritable> $<TARGET_FILE:tritable_decoy_notepad>
                 ${CMAKE_CURRENT_SOURCE_DIR}/data/tables/example.dat
                 ${CMAKE_CURRENT_SOURCE_DIR}/data/tables/example.table
                 ${CMAKE_CURRENT_BINARY_DIR}/notepad_e2e)
# Alone, so that no other Wine process shares the session with the display.
set_tests_properties(notepad_e2e PROPERTIES
                     ENVIRONMENT "WINEPREFIX=${TRITABLE_WINEPREFIX};WINEDEBUG=-all"
                     RUN_SERIAL TRUE TIMEOUT 240)

add_test(NAME fatal_stop_e2e
         COMMAND ${TRITABLE_BASH} ${CMAKE_CURRENT_SOURCE_DIR}/win32/fatal_stop_e2e.sh
                 $<TARGET_FILE:tritable>)
set_tests_properties(fatal_stop_e2e PROPERTIES
                     ENVIRONMENT "WINEPREFIX=${TRITABLE_WINEPREFIX};WINEDEBUG=-all"
                     TIMEOUT 180)

# A full disk for the picture and for the table, which only the host can set up.
add_test(NAME picture_e2e
         COMMAND ${TRITABLE_BASH} ${CMAKE_CURRENT_SOURCE_DIR}/win32/picture_e2e.sh
                 $<TARGET_FILE:tritable>
                 ${CMAKE_CURRENT_SOURCE_DIR}/data/tables/stored_zeros.dat
                 ${CMAKE_CURRENT_SOURCE_DIR}/data/tables/stored_zeros.table
                 ${CMAKE_CURRENT_SOURCE_DIR}/data/tables/stored_zeros.console)
set_tests_properties(picture_e2e PROPERTIES
                     ENVIRONMENT "WINEPREFIX=${TRITABLE_WINEPREFIX};WINEDEBUG=-all"
                     TIMEOUT 180)

# The progress line and the console window's title on a pseudo-terminal, which
# only the host can give the Windows program's console.
add_test(NAME progress_e2e
         COMMAND ${TRITABLE_BASH} ${CMAKE_CURRENT_SOURCE_DIR}/win32/progress_e2e.sh
                 $<TARGET_FILE:tritable_quick_progress>
                 ${CMAKE_CURRENT_SOURCE_DIR}/data/tables/stored_zeros.dat)
set_tests_properties(progress_e2e PROPERTIES
                     ENVIRONMENT "WINEPREFIX=${TRITABLE_WINEPREFIX};WINEDEBUG=-all"
                     TIMEOUT 180)

# --input FILE a symbolic link to the table or the picture, which only the
# host can make.
add_test(NAME input_e2e
         COMMAND ${TRITABLE_BASH} ${CMAKE_CURRENT_SOURCE_DIR}/win32/input_e2e.sh
                 $<TARGET_FILE:tritable> ${CMAKE_CURRENT_SOURCE_DIR}/data/tables/example.dat)
set_tests_properties(input_e2e PROPERTIES
                     ENVIRONMENT "WINEPREFIX=${TRITABLE_WINEPREFIX};WINEDEBUG=-all"
                     TIMEOUT 180)
