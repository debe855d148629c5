# The reporter's end-to-end cases, and the unit tests that read logs through the master log
# reader, once more with the thread count forced: to 1, and to 8 with chunks of 64 bytes, so
# that every case reads its log in many chunks on several threads. The reports must come
# out the same as without the variable. Included by tests/CMakeLists.txt. (The second
# variable is set apart from the first: a list of them would be split on its way through
# gtest_discover_tests.) The parallel_reports cases are left out: they set the thread count
# themselves.
set(reporter_e2e_cases "-logger_*:reliability_logger.*:parallel_reports.*")
set(reader_unit_cases "master_log_reader_test.*:daily_programs.*:programs_alongside.*")
if(TARGET e2e_tests)
  gtest_discover_tests(e2e_tests TEST_SUFFIX .one_thread TEST_FILTER ${reporter_e2e_cases}
                       PROPERTIES ENVIRONMENT "WEXA_THREADS=1" DISCOVERY_TIMEOUT 30)
  gtest_discover_tests(e2e_tests TEST_SUFFIX .eight_threads TEST_FILTER ${reporter_e2e_cases}
                       PROPERTIES ENVIRONMENT "WEXA_THREADS=8"
                       ENVIRONMENT_MODIFICATION "WEXA_TEST_CHUNK_BYTES=set:64"
                       DISCOVERY_TIMEOUT 30)
endif()
if(TARGET reporter_tests)
  gtest_discover_tests(reporter_tests TEST_SUFFIX .eight_threads TEST_FILTER ${reader_unit_cases}
                       PROPERTIES ENVIRONMENT "WEXA_THREADS=8"
                       ENVIRONMENT_MODIFICATION "WEXA_TEST_CHUNK_BYTES=set:64"
                       DISCOVERY_TIMEOUT 30)
endif()
