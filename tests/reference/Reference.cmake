# The plain engine (the oracle) and the test-data generators, for the
# differential tests (tests/measure, tests/memory, tests/reply) and the
# benchmark (bench).
if(NOT TARGET velmora_reference)
  add_library(velmora_reference STATIC
    ${PROJECT_SOURCE_DIR}/tests/reference/ReferenceEngine.cpp
    ${PROJECT_SOURCE_DIR}/tests/reference/DialogGenerator.cpp
    ${PROJECT_SOURCE_DIR}/tests/reference/PairCases.cpp)
  target_include_directories(velmora_reference PUBLIC ${PROJECT_SOURCE_DIR} ${PROJECT_SOURCE_DIR}/tests/reference)
  target_link_libraries(velmora_reference PUBLIC velmora_engine)
endif()
