# The automatic submission windows and the run end to end (loopback engines only).
quorbit_add_test(tst_submissione2e SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_submissione2e.cpp LIBS quorbit_gui quorbit_testsupport WEBENGINE)
quorbit_add_test(tst_submissionforms SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_submissionforms.cpp LIBS quorbit_gui quorbit_testsupport WEBENGINE)
