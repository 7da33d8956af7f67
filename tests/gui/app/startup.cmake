# The real program, started as a user starts it and ended as a desktop session ends it.
quorbit_add_test(tst_startup SOURCES tst_startup.cpp LIBS Qt6::Core WEBENGINE)
target_compile_definitions(tst_startup PRIVATE QUORBIT_EXECUTABLE="$<TARGET_FILE:quorbit>")
add_dependencies(tst_startup quorbit)
