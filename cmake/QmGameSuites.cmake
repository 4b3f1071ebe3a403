# The game's screen suites come in two shapes, written once here.
#
# qm_add_game_suite(NAME n LABEL l SOURCES ... [LIBS ...] [INCLUDES ...])
#   the screens against the engine's fake services: the game library, the class and footer
#   test supports (and INCLUDES), the placeholder pictures built first.
# qm_add_devserver_suite(NAME n LABEL l SOURCES ... [LOCK lock] [LIBS ...] [INCLUDES ...] [ENV ...])
#   a suite against the development server (the CTest fixture): the game library, curl for
#   the test's own requests, the class test supports, the placeholder pictures built first
#   and the leak checker on; nothing is added where the server's fixture is not built.
# qm_add_game_devserver_suite(NAME n LABEL l SOURCES ... [LOCK lock] [LIBS ...] [INCLUDES ...])
#   the screens end to end against the development server with the avatar fixture as well
#   and the art set's downloads when it is built (a folder after tests/mesh2d_app, which
#   makes the avatar fixture).
# qm_add_jvm_suite(NAME n LABEL l SOURCES ... [LIBS ...] [INCLUDES ...] [FIXTURES f] [LOCK lock] [ENV ...]
#                  [JAR jar])
#   a suite with the stand-in Java side in a real VM: the VM support of tests/java, the VM
#   library and the built jar (or JAR), the sanitizer settings a VM needs, the placeholder
#   pictures built first; nothing is added where the Java side is not built.
include_guard(GLOBAL)

# A VM handles SIGSEGV and friends itself (implicit null checks, safepoints) and keeps its
# memory until the process exits, so the sanitizer must leave its signals alone and must not
# report its allocations as leaks (Mesa's thread-local storage, which the suites that draw
# use, must not be walked either). These replace whatever ASAN_OPTIONS the caller exported.
set(QM_JVM_ASAN_OPTIONS
  "ASAN_OPTIONS=handle_segv=0:handle_sigbus=0:handle_sigfpe=0:handle_sigill=0:allow_user_segv_handler=1:detect_leaks=0:abort_on_error=0:intercept_tls_get_addr=0")

# Sets out_var to "KEY value" for each of the keywords named whose S_<KEY> the calling
# suite function was given, to be passed on as they came.
function(_qm_suite_passed_on out_var)
  set(passed "")
  foreach(key ${ARGN})
    if(S_${key})
      list(APPEND passed ${key} ${S_${key}})
    endif()
  endforeach()
  set(${out_var} ${passed} PARENT_SCOPE)
endfunction()

# _qm_suite_gtest(NAME n <qm_add_gtest arguments> INCLUDE_DIRS ...): the suite's program and
# tests, its include folders, and the placeholder pictures built before it where they are
# built at all.
function(_qm_suite_gtest)
  cmake_parse_arguments(G "" "NAME" "INCLUDE_DIRS" ${ARGN})
  qm_add_gtest(NAME ${G_NAME} ${G_UNPARSED_ARGUMENTS})
  target_include_directories(${G_NAME} PRIVATE ${G_INCLUDE_DIRS})
  if(TARGET placeholder_assets)
    add_dependencies(${G_NAME} placeholder_assets)
  endif()
endfunction()

function(qm_add_game_suite)
  cmake_parse_arguments(S "" "NAME;LABEL" "SOURCES;LIBS;INCLUDES" ${ARGN})
  _qm_suite_gtest(NAME ${S_NAME} SOURCES ${S_SOURCES} LIBS quillmoor_game ${S_LIBS} LABELS ${S_LABEL}
    INCLUDE_DIRS ${PROJECT_SOURCE_DIR}/tests/classes ${PROJECT_SOURCE_DIR}/tests/footer ${S_INCLUDES})
endfunction()

function(qm_add_devserver_suite)
  cmake_parse_arguments(S "" "NAME;LABEL;LOCK" "SOURCES;LIBS;INCLUDES;ENV" ${ARGN})
  if(NOT TARGET qm_devserver_fixture)
    return()
  endif()
  _qm_suite_passed_on(lock LOCK)
  _qm_suite_gtest(NAME ${S_NAME} SOURCES ${S_SOURCES}
    LIBS quillmoor_game qm_devserver_fixture CURL::libcurl ${S_LIBS} LABELS ${S_LABEL} FIXTURES devserver ${lock}
    ENV ${S_ENV} "ASAN_OPTIONS=detect_leaks=1:abort_on_error=0:intercept_tls_get_addr=0"
    INCLUDE_DIRS ${PROJECT_SOURCE_DIR}/tests/classes ${S_INCLUDES})
endfunction()

function(qm_add_game_devserver_suite)
  cmake_parse_arguments(S "" "NAME;LABEL;LOCK" "SOURCES;LIBS;INCLUDES" ${ARGN})
  if(NOT TARGET qm_devserver_fixture OR NOT TARGET qm_avatar_fixture)
    return()
  endif()
  set(art "")
  if(TARGET artset)
    set(art "QM_ARTSET_DIR=${QM_ARTSET_DIR}")
  endif()
  qm_add_devserver_suite(NAME ${S_NAME} LABEL ${S_LABEL} LOCK "${S_LOCK}" SOURCES ${S_SOURCES}
    LIBS qm_avatar_fixture ${S_LIBS} INCLUDES ${S_INCLUDES} ENV ${art})
  if(TARGET artset)
    add_dependencies(${S_NAME} artset)
  endif()
endfunction()

function(qm_add_jvm_suite)
  cmake_parse_arguments(S "" "NAME;LABEL;LOCK;FIXTURES;JAR" "SOURCES;LIBS;INCLUDES;ENV" ${ARGN})
  if(NOT TARGET quillmoor_java)
    return()
  endif()
  if(NOT S_JAR)
    set(S_JAR ${QM_JAVA_JAR})
  endif()
  _qm_suite_passed_on(extra FIXTURES LOCK)
  _qm_suite_gtest(NAME ${S_NAME} SOURCES ${S_SOURCES} ${PROJECT_SOURCE_DIR}/tests/java/JvmTestSupport.cpp
    LIBS ${S_LIBS} ${JAVA_JVM_LIBRARY} LABELS ${S_LABEL} ${extra}
    ENV ${S_ENV} QM_JAVA_JAR=${S_JAR} ${QM_JVM_ASAN_OPTIONS}
    INCLUDE_DIRS ${PROJECT_SOURCE_DIR}/tests/java ${S_INCLUDES})
  add_dependencies(${S_NAME} quillmoor_java)
endfunction()
