# The game's screen suites come in two shapes, written once here.
#
# qm_add_game_suite(NAME n LABEL l SOURCES ... [LIBS ...] [INCLUDES ...])
#   the screens against the engine's fake services: the game library, the class and footer
#   test supports (and INCLUDES), the placeholder pictures built first.
# qm_add_game_devserver_suite(NAME n LABEL l SOURCES ... [LOCK lock] [LIBS ...] [INCLUDES ...])
#   the screens end to end against the development server (the CTest fixture) with the
#   avatar fixture, the art set's downloads when it is built, and the leak checker on;
#   nothing is added where the server's fixtures are not built.
include_guard(GLOBAL)

function(qm_add_game_suite)
  cmake_parse_arguments(S "" "NAME;LABEL" "SOURCES;LIBS;INCLUDES" ${ARGN})
  qm_add_gtest(NAME ${S_NAME} SOURCES ${S_SOURCES} LIBS quillmoor_game ${S_LIBS} LABELS ${S_LABEL})
  target_include_directories(${S_NAME} PRIVATE ${PROJECT_SOURCE_DIR}/tests/classes ${PROJECT_SOURCE_DIR}/tests/footer
    ${S_INCLUDES})
  if(TARGET placeholder_assets)
    add_dependencies(${S_NAME} placeholder_assets)
  endif()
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
  set(lock "")
  if(S_LOCK)
    set(lock LOCK ${S_LOCK})
  endif()
  qm_add_gtest(NAME ${S_NAME} SOURCES ${S_SOURCES}
    LIBS quillmoor_game qm_devserver_fixture qm_avatar_fixture ${S_LIBS} LABELS ${S_LABEL} FIXTURES devserver ${lock}
    ENV ${art} "ASAN_OPTIONS=detect_leaks=1:abort_on_error=0:intercept_tls_get_addr=0")
  if(S_INCLUDES)
    target_include_directories(${S_NAME} PRIVATE ${S_INCLUDES})
  endif()
  if(TARGET placeholder_assets)
    add_dependencies(${S_NAME} placeholder_assets)
  endif()
  if(TARGET artset)
    add_dependencies(${S_NAME} artset)
  endif()
endfunction()
