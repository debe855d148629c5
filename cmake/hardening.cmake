# Hardening of optimised builds, as Debian builds its packages: fortified C library calls,
# the stack protector, a position-independent executable, and relocations made read-only and
# bound at start. Sanitizer and fuzz builds go without: they instrument the same calls
# themselves.
option(WEXO_HARDENING "Build optimised builds with the usual hardening flags" ON)

if(WEXO_HARDENING AND NOT WEXO_SANITIZE AND NOT WEXO_SANITIZE_THREAD AND NOT WEXO_BUILD_FUZZ
   AND NOT WIN32
   AND CMAKE_CXX_COMPILER_ID MATCHES "^(GNU|Clang)$")
  # _FORTIFY_SOURCE needs optimisation; a level set by the compiler itself gives way to 2.
  set(hardened_configs $<CONFIG:Release,RelWithDebInfo,MinSizeRel>)
  target_compile_options(standard_settings INTERFACE
    "$<${hardened_configs}:-U_FORTIFY_SOURCE;-D_FORTIFY_SOURCE=2;-fstack-protector-strong;-fPIE>")
  target_link_options(standard_settings INTERFACE
    "$<${hardened_configs}:-pie;-Wl,-z,relro,-z,now>")
endif()
