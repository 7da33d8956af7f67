# Strictness for every target of the project (not for third-party code).
function(quorbit_strict target)
    target_compile_definitions(${target} PRIVATE
        QT_NO_CAST_FROM_ASCII
        QT_NO_CAST_TO_ASCII
        QT_NO_URL_CAST_FROM_STRING
        QT_NO_CONTEXTLESS_CONNECT
        QT_USE_QSTRINGBUILDER
        QT_NO_KEYWORDS)
    target_compile_options(${target} PRIVATE
        -Wall -Wextra -pedantic -Wshadow -Wold-style-cast -Wnon-virtual-dtor)
    if(QUORBIT_WERROR)
        target_compile_options(${target} PRIVATE -Werror)
    endif()
endfunction()
