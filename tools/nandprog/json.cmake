# nlohmann-json is header-only. The cross build must not see the build machine's
# /usr/include, so it gets a folder holding only a link to the library's headers.
function(nandalg_use_json target)
  if(CMAKE_CROSSCOMPILING)
    set(dir ${CMAKE_BINARY_DIR}/json-include)
    if(NOT EXISTS ${dir}/nlohmann)
      file(MAKE_DIRECTORY ${dir})
      file(CREATE_LINK /usr/include/nlohmann ${dir}/nlohmann SYMBOLIC)
    endif()
    target_include_directories(${target} PRIVATE ${dir})
  endif()
endfunction()
