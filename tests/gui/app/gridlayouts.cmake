# Column layouts of the grids across a close and a new start; type-ahead is with the project list.
quorbit_add_test(tst_gridlayouts SOURCES tst_gridlayouts.cpp LIBS quorbit_gui quorbit_testsupport)
