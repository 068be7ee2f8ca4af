include(${CMAKE_SOURCE_DIR}/tools/nandprog/json.cmake)
nandalg_use_json(nandprog)
