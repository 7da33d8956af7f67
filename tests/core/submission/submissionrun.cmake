quorbit_add_test(tst_proactive SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_proactive.cpp LIBS quorbit_core quorbit_testsupport)
quorbit_add_test(tst_submissionjobs SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_submissionjobs.cpp LIBS quorbit_core quorbit_testsupport)
