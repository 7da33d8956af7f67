# Tests of the application frame: shipped data, recent projects, program info, close order.
quorbit_add_test(tst_shippeddata SOURCES tst_shippeddata.cpp LIBS quorbit_core quorbit_testsupport)
quorbit_add_test(tst_recentprojects SOURCES tst_recentprojects.cpp LIBS quorbit_core quorbit_testsupport)
quorbit_add_test(tst_programinfo SOURCES tst_programinfo.cpp LIBS quorbit_core quorbit_testsupport)
quorbit_add_test(tst_windowposition SOURCES tst_windowposition.cpp LIBS quorbit_core quorbit_testsupport)
quorbit_add_test(tst_gridlayout SOURCES tst_gridlayout.cpp LIBS quorbit_core quorbit_testsupport)
