# The Windows test executable (cross-built, run under Wine by scripts/test-windows.sh): the suites of
# the layers a treasurer's books depend on, the platform's Windows seams, and the exchange of backup
# archives with the Linux build. GoogleTest is built from Debian's sources.
set(ORVELA_GOOGLETEST_SOURCE /usr/src/googletest CACHE PATH "GoogleTest's sources (Debian's googletest package)")
set(gtest_force_shared_crt ON CACHE BOOL "" FORCE)
set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
add_subdirectory(${ORVELA_GOOGLETEST_SOURCE} ${CMAKE_BINARY_DIR}/googletest EXCLUDE_FROM_ALL)

set(ORVELA_WINDOWS_TEST_FOLDERS ledger documents api backup access base windows)
# Suites that drive POSIX facilities (pseudo-terminals, CUPS, fork, file modes) stay on Linux.
set(ORVELA_POSIX_ONLY_TESTS
  ledger/LedgerSafetyTest.cpp api/RequestLimitsTest.cpp access/StaffHardeningTest.cpp)

# Outbound HTTP against a fake server on 127.0.0.1 (WinHTTP here); its RunProcess cases need a POSIX
# shell and are filtered out when run.
set(ORVELA_WINDOWS_TEST_SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/support/SecretKeySandbox.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/suite/HttpRunnerTest.cpp)
foreach(folder ${ORVELA_WINDOWS_TEST_FOLDERS})
  file(GLOB found CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/${folder}/*.cpp)
  list(APPEND ORVELA_WINDOWS_TEST_SOURCES ${found})
endforeach()
foreach(skipped ${ORVELA_POSIX_ONLY_TESTS})
  list(REMOVE_ITEM ORVELA_WINDOWS_TEST_SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/${skipped})
endforeach()

add_executable(orvela_tests ${ORVELA_WINDOWS_TEST_SOURCES})
target_include_directories(orvela_tests PRIVATE ${CMAKE_CURRENT_SOURCE_DIR})
target_link_libraries(orvela_tests PRIVATE orvela_core gtest gtest_main gmock)
configure_file(${CMAKE_CURRENT_SOURCE_DIR}/support/TestPaths.h.in ${CMAKE_CURRENT_BINARY_DIR}/generated/TestPaths.h @ONLY)
target_include_directories(orvela_tests PRIVATE ${CMAKE_CURRENT_BINARY_DIR}/generated)
add_dependencies(orvela_tests orvela-vinto)
# At -O0 a test file's time goes on instantiating GoogleTest's and the JSON library's templates,
# which a precompiled header does not save: compiled eight files to a unit, each is made once per
# unit, and the test executable builds in two fifths of the time.
set_target_properties(orvela_tests PROPERTIES UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE 8)
# Such a unit can hold more sections than an object file's usual 32,767; the big-object format
# lifts that limit.
target_compile_options(orvela_tests PRIVATE -Wa,-mbig-obj)
