# moc reads every header it can find to learn the macros in force, and the
# compiler's own folders (the C++ library, the JSON library) make up most of
# that reading while defining nothing a Q_OBJECT class here depends on: the
# generated code is the same without them, in about a third of the time. The
# build runs moc once per test program and once per application header, so
# this is a large share of a build whose objects come from the cache.
set(ZQ_MOC_WRAPPER ${CMAKE_BINARY_DIR}/moc_without_compiler_headers.sh)

function(zq_write_moc_wrapper)
  get_target_property(moc Qt6::moc IMPORTED_LOCATION)
  if(NOT moc)
    get_target_property(moc Qt6::moc LOCATION)
  endif()
  set(pattern "")
  foreach(dir ${CMAKE_CXX_IMPLICIT_INCLUDE_DIRECTORIES})
    if(dir MATCHES "[][*?|'\"\\\\ ]")
      continue() # not safe inside a case pattern; moc simply keeps reading it
    endif()
    if(pattern)
      string(APPEND pattern "|")
    endif()
    string(APPEND pattern "-I${dir}")
  endforeach()
  if(NOT pattern)
    set(pattern "-I/nonexistent-zq-folder")
  endif()
  file(WRITE ${ZQ_MOC_WRAPPER}.in "#!/bin/sh
# Runs moc without the compiler's own include folders (see cmake/moc_without_compiler_headers.cmake).
for arg do
  shift
  case \"$arg\" in
    ${pattern}) ;;
    *) set -- \"$@\" \"$arg\" ;;
  esac
done
exec '${moc}' \"$@\"
")
  file(COPY_FILE ${ZQ_MOC_WRAPPER}.in ${ZQ_MOC_WRAPPER} ONLY_IF_DIFFERENT)
  file(REMOVE ${ZQ_MOC_WRAPPER}.in)
  file(CHMOD ${ZQ_MOC_WRAPPER} PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
endfunction()

# Every target under `dir` that runs moc uses the wrapper.
function(zq_moc_without_compiler_headers dir)
  get_property(targets DIRECTORY ${dir} PROPERTY BUILDSYSTEM_TARGETS)
  foreach(target ${targets})
    get_target_property(automoc ${target} AUTOMOC)
    if(automoc)
      set_target_properties(${target} PROPERTIES AUTOMOC_EXECUTABLE ${ZQ_MOC_WRAPPER})
    endif()
  endforeach()
  get_property(subdirs DIRECTORY ${dir} PROPERTY SUBDIRECTORIES)
  foreach(subdir ${subdirs})
    zq_moc_without_compiler_headers(${subdir})
  endforeach()
endfunction()
