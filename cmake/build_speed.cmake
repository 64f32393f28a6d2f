# What makes a whole build fast on a small machine: a compiler cache kept
# outside the tree, a faster linker, precompiled headers and, for whole
# builds, one compilation unit per source folder.

# The cache is ccache's own folder in the user's home, so a fresh clone finds
# what an earlier one compiled: paths under the source folder are hashed
# relative to it, and precompiled headers and __DATE__ are allowed. The
# inode cache keeps the hashes of unchanged headers (Qt's, the system's)
# between compilations instead of reading them again for every object.
find_program(ZQ_CCACHE ccache)
if(ZQ_CCACHE AND NOT CMAKE_CXX_COMPILER_LAUNCHER)
  set(CMAKE_CXX_COMPILER_LAUNCHER env
    CCACHE_BASEDIR=${PROJECT_SOURCE_DIR} CCACHE_NOHASHDIR=1
    CCACHE_SLOPPINESS=pch_defines,time_macros,include_file_mtime,include_file_ctime CCACHE_INODECACHE=true
    ${ZQ_CCACHE})
endif()
# __FILE__ names files relative to the sources, so that code whose macros
# expand it (Qt's assertions and log context in debug builds, Qt Test's
# checks) compiles to the same thing in every clone; one folder's unity unit
# names its files by absolute path and would otherwise never be found again.
add_compile_options(-fmacro-prefix-map=${PROJECT_SOURCE_DIR}/=)

# Qt Test compiles the build's and the sources' paths into every test for its
# data lookup, which nothing here uses (tests find their fixtures at run time);
# without them the objects of a clone at another path are the same.
get_target_property(zq_qt_test_definitions Qt6::Test INTERFACE_COMPILE_DEFINITIONS)
list(FILTER zq_qt_test_definitions EXCLUDE REGEX "^QT_TESTCASE_")
set_target_properties(Qt6::Test PROPERTIES INTERFACE_COMPILE_DEFINITIONS "${zq_qt_test_definitions}")

find_program(ZQ_MOLD mold)
if(ZQ_MOLD)
  add_link_options(-fuse-ld=mold)
endif()

# Headers nearly every file includes, parsed once per target.
set(ZQ_PRECOMPILED_HEADERS
  <algorithm> <functional> <memory> <optional> <vector>
  <QString> <QStringList> <QList> <QHash> <QVariant> <QPointer> <QDebug>
  <QTimer> <QEvent> <QRegularExpression> <QUrl> <QDateTime>
  <QWidget> <QPainter> <QPainterPath> <QVBoxLayout> <QHBoxLayout> <QScrollArea>
  <QCoro/QCoroTask> <nlohmann/json.hpp>)

set(ZQ_TEST_OPTIMIZATION -O0 CACHE STRING "Optimisation of test code (the application library keeps the build type's)")

# With ZQ_UNITY_BUILD, the .cpp files of each folder of `target` become one
# compilation unit. Files of one folder therefore must not define the same
# name in their anonymous namespaces.
function(zq_unity_by_folder target)
  if(NOT ZQ_UNITY_BUILD)
    return()
  endif()
  set_target_properties(${target} PROPERTIES UNITY_BUILD ON UNITY_BUILD_MODE GROUP)
  # GCC warns of types from an anonymous namespace only outside the main file;
  # in a unity unit every file is outside it, so the warning says nothing here.
  target_compile_options(${target} PRIVATE -Wno-subobject-linkage)
  get_target_property(sources ${target} SOURCES)
  get_target_property(source_dir ${target} SOURCE_DIR)
  foreach(src ${sources})
    if(NOT src MATCHES "\\.cpp$")
      continue()
    endif()
    get_filename_component(folder ${src} DIRECTORY)
    file(RELATIVE_PATH group ${source_dir} ${folder})
    string(MAKE_C_IDENTIFIER "${target}_${group}" group)
    set_source_files_properties(${src} TARGET_DIRECTORY ${target} PROPERTIES UNITY_GROUP ${group})
  endforeach()
endfunction()
