# CMake 3.25 re-globs a folder when a file is added, but its moc step only
# waits on the headers it saw last time, so a new Q_OBJECT header would go
# without its moc code. When the folder's header list changes, drop the moc
# step's stamp so that it runs again.
function(vopa_refresh_moc target files)
  set(list_file ${CMAKE_CURRENT_BINARY_DIR}/${target}_moc_inputs.txt)
  set(old "")
  if(EXISTS ${list_file})
    file(READ ${list_file} old)
  endif()
  if(NOT old STREQUAL "${files}")
    file(WRITE ${list_file} "${files}")
    file(REMOVE ${CMAKE_CURRENT_BINARY_DIR}/${target}_autogen/timestamp)
  endif()
endfunction()

# One static library per source folder. Sources are picked up from the folder
# itself, so adding a class means adding its file pair, nothing else.
function(vopa_add_library name)
  cmake_parse_arguments(ARG "RECURSE" "" "LINKS" ${ARGN})
  set(glob GLOB)
  if(ARG_RECURSE)
    # A folder whose parts sit in sub-folders of their own, built as one library.
    set(glob GLOB_RECURSE)
  endif()
  file(${glob} sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  # A folder's main.cpp belongs to its program, not to its library.
  list(FILTER sources EXCLUDE REGEX "/main\\.cpp$")
  if(NOT sources)
    # A folder whose first class has not been written yet.
    add_library(${name} INTERFACE)
    target_include_directories(${name} INTERFACE ${PROJECT_SOURCE_DIR})
    target_link_libraries(${name} INTERFACE ${ARG_LINKS})
    return()
  endif()
  file(${glob} headers CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.h)
  add_library(${name} STATIC ${sources} ${headers})
  vopa_refresh_moc(${name} "${headers}")
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR})
  target_link_libraries(${name} PUBLIC ${ARG_LINKS})
endfunction()

# A program of the system, built from the folder's main.cpp into the program
# folder.
function(vopa_add_program name)
  cmake_parse_arguments(ARG "" "" "LINKS" ${ARGN})
  add_executable(${name} ${CMAKE_CURRENT_SOURCE_DIR}/main.cpp)
  target_link_libraries(${name} PRIVATE ${ARG_LINKS})
endfunction()

# One test program per source folder, built from every *.cpp in the test
# folder. GUI tests get a QApplication on the offscreen platform, the others a
# QCoreApplication. Each test program runs in a private HOME and XDG tree (see
# tests/support/TestMain.cpp), so nothing touches the user's own settings.
function(vopa_add_test name)
  cmake_parse_arguments(ARG "GUI;RECURSE" "TIMEOUT" "LINKS" ${ARGN})
  set(glob GLOB)
  if(ARG_RECURSE)
    set(glob GLOB_RECURSE)
  endif()
  file(${glob} sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp
       ${CMAKE_CURRENT_SOURCE_DIR}/*.h)
  add_executable(${name} ${sources})
  vopa_refresh_moc(${name} "${sources}")
  set_target_properties(${name} PROPERTIES
    RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
  if(ARG_GUI)
    set(main vopa_testmain_gui)
  else()
    set(main vopa_testmain_core)
  endif()
  target_link_libraries(${name} PRIVATE ${main} ${ARG_LINKS} GTest::gtest GTest::gmock)
  target_compile_definitions(${name} PRIVATE
    VOPA_BIN_DIR="${CMAKE_BINARY_DIR}/bin"
    VOPA_SOURCE_DIR="${PROJECT_SOURCE_DIR}")
  if(NOT ARG_TIMEOUT)
    set(ARG_TIMEOUT 120)
  endif()
  gtest_discover_tests(${name}
    DISCOVERY_MODE PRE_TEST
    DISCOVERY_TIMEOUT 60
    PROPERTIES TIMEOUT ${ARG_TIMEOUT}
               ENVIRONMENT "QT_QPA_PLATFORM=offscreen;QTWEBENGINE_DISABLE_SANDBOX=1")
endfunction()

# Adds every sub-folder of the current folder that has a CMakeLists.txt, so a
# new test or benchmark folder needs no line elsewhere.
function(vopa_add_subfolders)
  file(GLOB children LIST_DIRECTORIES true RELATIVE ${CMAKE_CURRENT_SOURCE_DIR}
       CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*)
  list(SORT children)
  foreach(child ${children})
    if(EXISTS ${CMAKE_CURRENT_SOURCE_DIR}/${child}/CMakeLists.txt)
      add_subdirectory(${child})
    endif()
  endforeach()
endfunction()

# A module of the programs (a Qt plugin, loaded with QPluginLoader when first
# needed, platform/ProgramModule), built from every file of its folder. It
# lands in lib/vopa beside the program folder, where the loader looks for it.
function(vopa_add_module name)
  cmake_parse_arguments(ARG "" "" "LINKS" ${ARGN})
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/*.h)
  add_library(${name} MODULE ${sources})
  vopa_refresh_moc(${name} "${sources}")
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR})
  target_link_libraries(${name} PRIVATE ${ARG_LINKS})
  set_target_properties(${name} PROPERTIES
    PREFIX ""
    LIBRARY_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/lib/vopa)
endfunction()

# A program that shows pages: it builds the web module, and lends the module
# its own copies of the project's code, so that both use one dialog seam, one
# settings store and one engine wait.
function(vopa_uses_web_module target)
  set_target_properties(${target} PROPERTIES ENABLE_EXPORTS ON)
  add_dependencies(${target} vopaweb)
endfunction()
