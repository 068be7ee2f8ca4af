# The tests run the benchmark tool as a process.
add_dependencies(test_eccbench eccbench)
