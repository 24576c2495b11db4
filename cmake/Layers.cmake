# A layer is one library made of every source file in its folder (sub-folders included), so adding a class
# never means editing a build file. Layers are shared libraries: component kinds register themselves from static
# initialisers, and a shared library keeps every one of them, even those that only templates name (the root
# CMakeLists.txt also keeps the linker from dropping a layer whose functions a program never calls).
function(vesko_layer name folder)
  cmake_parse_arguments(L "" "" "DEPS" ${ARGN})
  file(GLOB_RECURSE srcs CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/${folder}/*.cpp)
  file(GLOB_RECURSE hdrs CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/${folder}/*.h)
  if(srcs)
    add_library(${name} SHARED ${srcs} ${hdrs})
    target_include_directories(${name} PUBLIC ${CMAKE_SOURCE_DIR})
    target_link_libraries(${name} PUBLIC ${L_DEPS})
  else()
    add_library(${name} INTERFACE)
    target_include_directories(${name} INTERFACE ${CMAKE_SOURCE_DIR})
    target_link_libraries(${name} INTERFACE ${L_DEPS})
  endif()
endfunction()

# Seconds a test may run before ctest ends it, so that a hang fails that test instead of running into CI's
# limit. A test waits at most 120 s for other threads and as long again for the workers to drain
# (tests/support), so one that gives up still reports its own failure first. The test presets give tests
# added by hand the same default.
set(VESKO_TEST_TIMEOUT 300)
# For the few tests that are long by design (LONG below).
set(VESKO_LONG_TEST_TIMEOUT 600)

# One test program per layer: every *.cpp under tests/<folder>. LONG names the program's long tests (gtest
# patterns); they get VESKO_LONG_TEST_TIMEOUT, every other test VESKO_TEST_TIMEOUT.
function(vesko_tests name folder)
  cmake_parse_arguments(T "" "" "DEPS;LABELS;LONG" ${ARGN})
  file(GLOB_RECURSE srcs CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/tests/${folder}/*.cpp)
  if(NOT srcs)
    return()
  endif()
  add_executable(${name} ${srcs})
  target_compile_definitions(${name} PRIVATE VESKO_SOURCE_DIR="${CMAKE_SOURCE_DIR}" VESKO_BINARY_DIR="${CMAKE_BINARY_DIR}")
  target_link_libraries(${name} PRIVATE ${T_DEPS} vesko_test_support GTest::gtest GTest::gmock GTest::gtest_main)
  set(common DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 120)
  set(properties LABELS "${T_LABELS}" ENVIRONMENT "VESKO_SOURCE_DIR=${CMAKE_SOURCE_DIR}")
  if(T_LONG)
    list(JOIN T_LONG ":" long)
    gtest_discover_tests(${name} ${common} TEST_FILTER "-${long}"
      PROPERTIES ${properties} TIMEOUT ${VESKO_TEST_TIMEOUT})
    gtest_discover_tests(${name} ${common} TEST_FILTER "${long}"
      PROPERTIES ${properties} TIMEOUT ${VESKO_LONG_TEST_TIMEOUT})
  else()
    gtest_discover_tests(${name} ${common} PROPERTIES ${properties} TIMEOUT ${VESKO_TEST_TIMEOUT})
  endif()
endfunction()

# One benchmark program per layer: every *.cpp under bench/<folder>.
function(vesko_bench name folder)
  cmake_parse_arguments(B "" "" "DEPS" ${ARGN})
  file(GLOB_RECURSE srcs CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/bench/${folder}/*.cpp)
  if(NOT srcs)
    return()
  endif()
  add_executable(${name} ${srcs})
  target_link_libraries(${name} PRIVATE ${B_DEPS} vesko_test_support benchmark::benchmark benchmark::benchmark_main)
endfunction()

