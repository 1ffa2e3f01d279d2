# C++17 at least, warnings, -Werror and sanitizers for the project's own targets only: a parent project that
# adds this one with add_subdirectory keeps its own flags.
function(cadxmlcfg_project_flags target)
  target_compile_features(${target} PRIVATE cxx_std_17)
  target_compile_options(${target} PRIVATE -Wall -Wextra -Wpedantic
                                           $<$<BOOL:${CADXMLCFG_WERROR}>:-Werror>)
  if(CADXMLCFG_SANITIZE)
    target_compile_options(${target} PRIVATE -fsanitize=${CADXMLCFG_SANITIZE}
                                             -fno-omit-frame-pointer -fno-sanitize-recover=all)
    target_link_options(${target} PRIVATE -fsanitize=${CADXMLCFG_SANITIZE})
  endif()
endfunction()
