# The module file and its signature: after the link the build writes the file's digest
# into the module's signature record (see the README).
add_executable(lmsign ${CMAKE_SOURCE_DIR}/cmake/lmsign/lmsign.cpp)
target_link_libraries(lmsign PRIVATE nandalg_sim)

set(NANDALG_MODULE_FILE ${CMAKE_BINARY_DIR}/nandalg.lm)
if(NOT CMAKE_CROSSCOMPILING)
  # The module's references to its own definitions stay inside it; only the platform's
  # symbols come from the program that loads it.
  target_link_options(nandalg PRIVATE -Wl,-Bsymbolic)
  set_target_properties(nandalg PROPERTIES LIBRARY_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR})
  add_dependencies(nandalg lmsign)
  add_custom_command(TARGET nandalg POST_BUILD COMMAND lmsign $<TARGET_FILE:nandalg> VERBATIM)
  set(NANDALG_MODULE_TARGET nandalg)
  target_link_libraries(nandalg_sim PUBLIC ${CMAKE_DL_LIBS})
else()
  # No dynamic loading on the static target: the module file is the module's objects
  # linked into one relocatable ELF file, which the loader reads and checks before it
  # starts the module linked into the program.
  add_custom_command(OUTPUT ${NANDALG_MODULE_FILE}
    COMMAND ${CMAKE_CXX_COMPILER} -r -nostdlib -o ${NANDALG_MODULE_FILE} $<TARGET_OBJECTS:nandalg_objs>
    COMMAND ${CMAKE_CROSSCOMPILING_EMULATOR} $<TARGET_FILE:lmsign> ${NANDALG_MODULE_FILE}
    DEPENDS lmsign $<TARGET_OBJECTS:nandalg_objs>
    COMMAND_EXPAND_LISTS VERBATIM)
  add_custom_target(nandalg_lm ALL DEPENDS ${NANDALG_MODULE_FILE})
  set(NANDALG_MODULE_TARGET nandalg_lm)
  target_compile_definitions(nandalg_sim PRIVATE NANDALG_LINKED_MODULE=1)
endif()

# Programs that load the module export the platform's symbols to it.
foreach(t test_nand_entry nandprog test_nandprog)
  if(TARGET ${t})
    set_target_properties(${t} PROPERTIES ENABLE_EXPORTS ON)
    add_dependencies(${t} ${NANDALG_MODULE_TARGET})
  endif()
endforeach()
if(CMAKE_CROSSCOMPILING AND TARGET test_nand_entry)
  target_compile_definitions(test_nand_entry PRIVATE NANDALG_LINKED_MODULE_TEST=1)
endif()
