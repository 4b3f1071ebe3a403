# Shared helpers for the project's build files.
include(GoogleTest)

# qm_add_gtest(NAME name SOURCES ... [LIBS ...] [LABELS ...] [ENV ...] [FIXTURES ...] [LOCK name] [SERVER])
# Builds one GoogleTest executable and registers each of its cases with CTest.
# ENV entries are KEY=VALUE pairs set for every case (QM_SOURCE_DIR and QM_BINARY_DIR
# always are); FIXTURES names CTest fixtures that the cases require (for instance the
# development server); LOCK names a resource that no two cases holding it use at once (for
# instance one seeded player in one town of the shared development server). Cases against
# the development server (FIXTURES devserver, or SERVER for a suite that starts its own)
# also carry the label "devserver", which the server's own suites have, so that a run of
# the unit tests alone leaves them out with `ctest -LE "devserver|e2e"`.
function(qm_add_gtest)
  cmake_parse_arguments(T "SERVER" "NAME;LOCK" "SOURCES;LIBS;LABELS;ENV;FIXTURES" ${ARGN})
  add_executable(${T_NAME} ${T_SOURCES})
  target_link_libraries(${T_NAME} PRIVATE ${T_LIBS} GTest::gtest GTest::gmock GTest::gtest_main Threads::Threads)
  # Test discovery cannot carry list-valued properties, so the environment travels as
  # an `env` prefix of the command instead.
  set_target_properties(${T_NAME} PROPERTIES CROSSCOMPILING_EMULATOR
    "/usr/bin/env;QM_SOURCE_DIR=${PROJECT_SOURCE_DIR};QM_BINARY_DIR=${PROJECT_BINARY_DIR};${T_ENV}")
  # The cases' own waits end on progress (game time, or a stall of minutes while a peer is
  # awaited); TIMEOUT only stops a hung case, far beyond what a loaded machine takes.
  set(props TIMEOUT 1200)
  if(T_LABELS)
    list(LENGTH T_LABELS n)
    if(n GREATER 1)
      message(FATAL_ERROR "qm_add_gtest: give one label")
    endif()
  endif()
  if(T_LABELS)
    list(APPEND props LABELS ${T_LABELS})
  endif()
  list(LENGTH T_FIXTURES n)
  if(n GREATER 1)
    message(FATAL_ERROR "qm_add_gtest: give one fixture")
  elseif(n EQUAL 1)
    list(APPEND props FIXTURES_REQUIRED ${T_FIXTURES})
  endif()
  if(T_LOCK)
    list(APPEND props RESOURCE_LOCK ${T_LOCK})
  endif()
  gtest_discover_tests(${T_NAME}
    DISCOVERY_MODE PRE_TEST
    DISCOVERY_TIMEOUT 600
    TEST_LIST ${T_NAME}_TESTS
    PROPERTIES ${props})
  # The second label, which discovery cannot carry either, is set by a file that ctest reads
  # after the discovered cases.
  if(T_SERVER OR "devserver" IN_LIST T_FIXTURES)
    set(labels ${T_LABELS} devserver)
    set(script ${CMAKE_CURRENT_BINARY_DIR}/${T_NAME}_labels.cmake)
    file(WRITE ${script}
      "if(${T_NAME}_TESTS)\n  set_tests_properties(\${${T_NAME}_TESTS} PROPERTIES LABELS \"${labels}\")\nendif()\n")
    set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES ${script})
  endif()
endfunction()
