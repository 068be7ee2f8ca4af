# The registry without the module's schemes, so the test can fill it with its own entries.
add_executable(test_standalone_${sname}
  ${sdir}/registry_order_and_limit_test.cpp
  ${CMAKE_SOURCE_DIR}/bbm/BadBlockMgr.cpp
  ${CMAKE_SOURCE_DIR}/bbm/BBRegistry.cpp
  ${CMAKE_SOURCE_DIR}/bbm/BBSchemeOrder.cpp
  ${CMAKE_SOURCE_DIR}/platform/LM_Phapi.cpp
  ${NANDALG_TEST_STUBS})
target_include_directories(test_standalone_${sname} PRIVATE ${CMAKE_SOURCE_DIR}/include ${CMAKE_SOURCE_DIR} ${CMAKE_SOURCE_DIR}/tests)
target_link_libraries(test_standalone_${sname} PRIVATE nandalg_sim GTest::gtest_main)
add_test(NAME test_standalone_${sname} COMMAND test_standalone_${sname})
