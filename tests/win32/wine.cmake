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

# A test that a script of win32/ runs with the Windows program and its
# ARGS, in Wine's prefix: what only the host can set up around the program.
function(add_wine_script_test name script)
  add_test(NAME ${name}
           COMMAND ${TRITABLE_BASH} ${CMAKE_CURRENT_SOURCE_DIR}/win32/${script} ${ARGN})
  set_tests_properties(${name} PROPERTIES
                       ENVIRONMENT "WINEPREFIX=${TRITABLE_WINEPREFIX};WINEDEBUG=-all"
                       TIMEOUT 180)
endfunction()

# The whole program with Wine's Notepad, in a virtual display.
find_program(TRITABLE_BASH bash REQUIRED)
add_executable(tritable_decoy_notepad win32/decoy_notepad.cpp)
add_wine_script_test(notepad_e2e notepad_e2e.sh
                     $<TARGET_FILE:tritable> $<TARGET_FILE:tritable_decoy_notepad>
                     ${CMAKE_CURRENT_SOURCE_DIR}/data/tables/example.dat
                     ${CMAKE_CURRENT_SOURCE_DIR}/data/tables/example.table
                     ${CMAKE_CURRENT_BINARY_DIR}/notepad_e2e)
# Alone, so that no other Wine process shares the session with the display.
set_tests_properties(notepad_e2e PROPERTIES RUN_SERIAL TRUE TIMEOUT 240)

add_wine_script_test(fatal_stop_e2e fatal_stop_e2e.sh $<TARGET_FILE:tritable>)

# A full disk for the picture and for the table.
add_wine_script_test(picture_e2e picture_e2e.sh $<TARGET_FILE:tritable>
                     ${CMAKE_CURRENT_SOURCE_DIR}/data/tables/stored_zeros.dat
                     ${CMAKE_CURRENT_SOURCE_DIR}/data/tables/stored_zeros.table
                     ${CMAKE_CURRENT_SOURCE_DIR}/data/tables/stored_zeros.console)

# The progress line and the console window's title on a pseudo-terminal.
add_wine_script_test(progress_e2e progress_e2e.sh $<TARGET_FILE:tritable_quick_progress>
                     ${CMAKE_CURRENT_SOURCE_DIR}/data/tables/stored_zeros.dat)

# --input FILE a symbolic link to the table or the picture.
add_wine_script_test(input_e2e input_e2e.sh $<TARGET_FILE:tritable>
                     ${CMAKE_CURRENT_SOURCE_DIR}/data/tables/example.dat)
