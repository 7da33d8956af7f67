# The main window: start-up, page switch, close and quick exit, start tips, drive warning.
quorbit_add_test(tst_mainform SOURCES tst_mainform.cpp LIBS quorbit_gui quorbit_testsupport)
