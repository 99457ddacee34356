# tav_library(<name> [QT] [WIDGET_FREE] [SOURCES <files>...] [EXCLUDE <files>...]
#             [DEPS <targets>...])
# One static library per source folder. Sources are every .cpp below the
# folder; public headers are included as "<folder>/<Header>.h" from src/.
# A folder whose widget-free computations form a library of their own names
# them with SOURCES for that library and with EXCLUDE for the folder's main
# one (the files stay where they are, so includes do not change).
# QT turns on moc for folders that define QObject classes. WIDGET_FREE marks
# a library that must not reach Qt Widgets through its links; scripts/check-layers
# holds it to that.
function(tav_library name)
  cmake_parse_arguments(ARG "QT;WIDGET_FREE" "" "DEPS;SOURCES;EXCLUDE" ${ARGN})
  if(ARG_WIDGET_FREE)
    set_property(GLOBAL APPEND PROPERTY TAV_WIDGET_FREE_TARGETS ${name})
  endif()
  file(GLOB_RECURSE srcs CONFIGURE_DEPENDS
       ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/*.h)
  # A subfolder with a CMakeLists.txt of its own is a library of its own.
  file(GLOB_RECURSE subLists ${CMAKE_CURRENT_SOURCE_DIR}/*/CMakeLists.txt)
  foreach(sub IN LISTS subLists)
    get_filename_component(subDir ${sub} DIRECTORY)
    list(FILTER srcs EXCLUDE REGEX "^${subDir}/")
  endforeach()
  # main.cpp belongs to the program, not to the folder's library.
  list(FILTER srcs EXCLUDE REGEX "/main\\.cpp$")
  if(ARG_SOURCES)
    list(TRANSFORM ARG_SOURCES PREPEND ${CMAKE_CURRENT_SOURCE_DIR}/)
    set(srcs ${ARG_SOURCES})
  endif()
  foreach(file IN LISTS ARG_EXCLUDE)
    list(REMOVE_ITEM srcs ${CMAKE_CURRENT_SOURCE_DIR}/${file})
  endforeach()
  if(NOT srcs)
    # A folder not yet grown: its dependants link against nothing.
    add_library(${name} INTERFACE)
    target_include_directories(${name} INTERFACE ${PROJECT_SOURCE_DIR}/src)
    if(ARG_DEPS)
      target_link_libraries(${name} INTERFACE ${ARG_DEPS})
    endif()
    return()
  endif()
  add_library(${name} STATIC ${srcs})
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR}/src)
  if(ARG_QT)
    set_target_properties(${name} PROPERTIES AUTOMOC ON AUTORCC ON)
  endif()
  if(ARG_DEPS)
    target_link_libraries(${name} PUBLIC ${ARG_DEPS})
  endif()
endfunction()

# tav_test(<name> [WIDGET_FREE] [PLATFORM <qpa>] DEPS <targets>...)
# One GoogleTest program per test folder, every .cpp in it. Each test case is
# registered with CTest; Qt runs on the offscreen platform, or on the platform
# PLATFORM names (the offscreen one with a screen of its own, say). A WIDGET_FREE
# program tests widget-free libraries: it starts no QApplication and must not
# link Qt Widgets (scripts/check-layers holds it to that).
function(tav_test name)
  cmake_parse_arguments(ARG "WIDGET_FREE" "PLATFORM" "DEPS" ${ARGN})
  if(NOT ARG_PLATFORM)
    set(ARG_PLATFORM offscreen)
  endif()
  file(GLOB_RECURSE srcs CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  # A subfolder with a CMakeLists.txt of its own is a test program of its own.
  file(GLOB_RECURSE subLists ${CMAKE_CURRENT_SOURCE_DIR}/*/CMakeLists.txt)
  foreach(sub IN LISTS subLists)
    get_filename_component(subDir ${sub} DIRECTORY)
    list(FILTER srcs EXCLUDE REGEX "^${subDir}/")
  endforeach()
  add_executable(${name} ${srcs})
  set_target_properties(${name} PROPERTIES AUTOMOC ON)
  if(ARG_WIDGET_FREE)
    set_property(GLOBAL APPEND PROPERTY TAV_WIDGET_FREE_TARGETS ${name})
    target_link_libraries(${name} PRIVATE ${ARG_DEPS} tav_test_core GTest::gtest GTest::gmock)
  else()
    target_link_libraries(${name} PRIVATE ${ARG_DEPS} tav_test_support GTest::gtest GTest::gmock)
  endif()
  gtest_discover_tests(${name}
    DISCOVERY_MODE PRE_TEST
    DISCOVERY_TIMEOUT 60
    PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=${ARG_PLATFORM}" TIMEOUT 300)
endfunction()
