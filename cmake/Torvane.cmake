# Shared build helpers.

# Test labels: every test is `fast` or `slow` (a program whose run takes seconds: real servers,
# printers, processes, large files), and tests that drive windows are also `gui`. A developer
# runs the quick ones with `ctest -L fast`, or `ctest -L fast -LE gui`.

# torvane_add_gtest(NAME SOURCES a.cpp ... LIBS lib ... [ENV VAR=value ...] [SLOW])
# A GoogleTest program registered case by case with CTest. Its cases drive no windows.
function(torvane_add_gtest name)
  cmake_parse_arguments(T "SLOW" "" "SOURCES;LIBS;ENV" ${ARGN})
  add_executable(${name} ${T_SOURCES})
  target_link_libraries(${name} PRIVATE ${T_LIBS} GTest::gtest GTest::gmock GTest::gtest_main)
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
  torvane_test_labels(labels ${T_SLOW} FALSE)
  gtest_discover_tests(${name} PROPERTIES LABELS ${labels} DISCOVERY_TIMEOUT 60)
  # The discovery flattens every list under PROPERTIES, so an ENVIRONMENT of several variables
  # would reach CTest as its first one plus stray property names. A file CTest reads after the
  # discovered cases sets the whole list on each of them.
  torvane_test_environment(env "${T_ENV}")
  set(env_file ${CMAKE_CURRENT_BINARY_DIR}/${name}_environment.cmake)
  file(WRITE ${env_file}
    "if(${name}_TESTS)\n"
    "  set_tests_properties(\${${name}_TESTS} PROPERTIES ENVIRONMENT [==[${env}]==])\n"
    "endif()\n")
  set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES ${env_file})
endfunction()

# torvane_add_qtest(NAME SOURCES a.cpp ... LIBS lib ... [ENV VAR=value ...] [SLOW])
# A QtTest program (its own main through QTEST_MAIN) run offscreen as one CTest test.
function(torvane_add_qtest name)
  cmake_parse_arguments(T "SLOW" "" "SOURCES;LIBS;ENV" ${ARGN})
  add_executable(${name} ${T_SOURCES})
  target_link_libraries(${name} PRIVATE ${T_LIBS} Qt6::Test)
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests
                                           AUTOMOC ON)
  add_test(NAME ${name} COMMAND ${name})
  torvane_test_labels(labels ${T_SLOW} TRUE)
  torvane_test_environment(env "${T_ENV}")
  set_tests_properties(${name} PROPERTIES ENVIRONMENT "${env}" LABELS "${labels}")
endfunction()

# torvane_test_environment(OUT extra): every test runs offscreen in one locale, plus its own.
function(torvane_test_environment out extra)
  set(${out} QT_QPA_PLATFORM=offscreen LC_ALL=en_US.UTF-8 ${extra} PARENT_SCOPE)
endfunction()

# torvane_test_labels(OUT slow gui): the label list for a test.
function(torvane_test_labels out slow gui)
  set(labels fast)
  if(slow)
    set(labels slow)
  endif()
  if(gui)
    list(APPEND labels gui)
  endif()
  set(${out} "${labels}" PARENT_SCOPE)
endfunction()

# A fuzz build instruments every library, so the fuzzers follow the edges of the code they feed
# and the sanitizers watch it, not only the fuzz entry points.
if(TORVANE_FUZZ)
  add_compile_options(-fsanitize=fuzzer-no-link,address,undefined)
  add_link_options(-fsanitize=address,undefined)
endif()

# A sanitized build runs the whole suite under ASan and UBSan; undefined behaviour stops the
# program as a memory error does, so the test that met it fails.
if(TORVANE_SANITIZE)
  add_compile_options(-fsanitize=address,undefined -fno-sanitize-recover=undefined
                      -fno-omit-frame-pointer)
  add_link_options(-fsanitize=address,undefined)
endif()

# torvane_add_fuzzer(NAME SOURCES fuzz.cpp ... LIBS lib ... CORPUS dir)
# With TORVANE_FUZZ (clang) a libFuzzer program; otherwise the same entry point linked with a
# replay driver that runs every file of the kept corpus, registered as a test.
function(torvane_add_fuzzer name)
  cmake_parse_arguments(F "" "CORPUS" "SOURCES;LIBS" ${ARGN})
  if(TORVANE_FUZZ)
    add_executable(${name} ${F_SOURCES})
    target_compile_options(${name} PRIVATE -fsanitize=fuzzer,address,undefined)
    target_link_options(${name} PRIVATE -fsanitize=fuzzer,address,undefined)
    target_link_libraries(${name} PRIVATE ${F_LIBS})
  else()
    add_executable(${name} ${F_SOURCES} ${PROJECT_SOURCE_DIR}/cmake/fuzz_replay_main.cpp)
    target_link_libraries(${name} PRIVATE ${F_LIBS})
    set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
    add_test(NAME ${name}_corpus COMMAND ${name} ${F_CORPUS})
    set_tests_properties(${name}_corpus PROPERTIES LABELS fast)
  endif()
endfunction()
