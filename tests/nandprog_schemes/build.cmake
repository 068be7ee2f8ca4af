# The tests run the front end as a process.
include(${CMAKE_SOURCE_DIR}/tools/nandprog/json.cmake)
nandalg_use_json(test_nandprog_schemes)
add_dependencies(test_nandprog_schemes nandprog)
