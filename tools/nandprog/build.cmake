include(${CMAKE_SOURCE_DIR}/tools/nandprog/json.cmake)
nandalg_use_json(nandprog)

# The job-file parser under libFuzzer, built only when asked, with clang (README: Fuzzing).
option(NANDPROG_FUZZ "Build nandprog_fuzz, the libFuzzer target of the job-file parser (clang only)" OFF)
if(NANDPROG_FUZZ)
  add_executable(nandprog_fuzz ${CMAKE_SOURCE_DIR}/tools/nandprog/JobFileFuzz.cc
                               ${CMAKE_SOURCE_DIR}/tools/nandprog/JobFile.cpp ${CMAKE_SOURCE_DIR}/tools/nandprog/Report.cpp)
  target_compile_options(nandprog_fuzz PRIVATE -fsanitize=fuzzer,address,undefined)
  target_link_options(nandprog_fuzz PRIVATE -fsanitize=fuzzer,address,undefined)
  target_link_libraries(nandprog_fuzz PRIVATE nandalg_objs nandalg_sim)
  nandalg_use_json(nandprog_fuzz)
  # The code tables are built at compile time; clang's default step limit is too small.
  target_compile_options(nandalg_objs PRIVATE -fconstexpr-steps=1000000000)
endif()
