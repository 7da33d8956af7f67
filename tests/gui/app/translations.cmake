quorbit_add_test(tst_translations SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_translations.cpp LIBS quorbit_gui quorbit_testsupport)
