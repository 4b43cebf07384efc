# tessaro_add_subfolders([EXCEPT <name>...]): adds every subfolder of the current folder
# that has a CMakeLists.txt, so a new program, test area or platform part needs no edit here.
function(tessaro_add_subfolders)
  cmake_parse_arguments(S "" "" "EXCEPT" ${ARGN})
  file(GLOB parts LIST_DIRECTORIES true ${CMAKE_CURRENT_SOURCE_DIR}/*)
  foreach(part IN LISTS parts)
    get_filename_component(name ${part} NAME)
    if(IS_DIRECTORY ${part} AND EXISTS ${part}/CMakeLists.txt AND NOT name IN_LIST S_EXCEPT)
      add_subdirectory(${part})
    endif()
  endforeach()
endfunction()
