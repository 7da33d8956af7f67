# One automatic submission walked the way a user goes, through the program's own wiring.
quorbit_add_test(tst_submissionwalk SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_submissionwalk.cpp LIBS quorbit_gui quorbit_testsupport WEBENGINE)
