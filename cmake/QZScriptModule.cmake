# Script modules: tolua++ bindings generated from .pkg files at build time.
#
# qz_add_script_module(<target> PKG <main.pkg> NAME <name> [OUT <variable>])
#
# Runs the generator (tolua++5.1) with the shared hooks
# (cmake/tolua/ScriptModuleHooks.lua) on the module's main package and adds
# the generated source, build/<folder>/script_modules/<name>.cpp, to the
# target. The module opens with tolua_<name>_open(lua_State*) (and
# luaopen_<name>). OUT names a variable that receives the generated path;
# the global property QZ_SCRIPT_MODULE_<name> holds it too.
#
# Adding a module:
#   1. Write the main package beside the module's code, say
#      qzgui/bindings/QZGUI.pkg: `$#include` lines for the headers, then one
#      `$pfile "qzgui/.../Part.pkg"` line per fragment. Fragment paths are
#      relative to the source root (the generator runs there); fragments
#      may include further fragments.
#   2. Declare the engine types the module mentions with their bases, as in
#      platform/engine/EngineScript.pkg (an empty body is enough); engine
#      classes must reach Object through their bases, so that they are
#      pushed and read as engine objects.
#      Fixed-width integers need a typedef in the package
#      (`typedef unsigned int uint32_t;`) to be read as integers; a module
#      whose members return DSLData includes qzgame/bindings/CoreScriptModule.h
#      (its push function, named in the hooks).
#   3. In the library's CMakeLists, after qz_add_library:
#        qz_add_script_module(qzgui PKG bindings/QZGUI.pkg NAME RegisterQZGUI)
#   4. Call tolua_RegisterQZGUI_open from openScriptModules
#      (qzgame/bindings/ScriptModules.cpp) in the order widgets, core, game.
# A member written by hand replaces its generated function through
# `$#define TOLUA_DISABLE_<generated function name>` and a declaration of a
# function of that name (see qzgame/bindings/QZCore.pkg). Classes that are
# not destroyed by `delete` specialise engine::script::DeletePolicy
# (platform/engine/ScriptBinding.h) in a header the package includes.
#
# The source is regenerated when the main package, a fragment or the hooks
# change; a new $pfile line re-runs the configuration.
set(QZ_SCRIPT_HOOKS ${CMAKE_CURRENT_LIST_DIR}/tolua/ScriptModuleHooks.lua)

function(qz_add_script_module target)
  cmake_parse_arguments(A "" "PKG;NAME;OUT" "" ${ARGN})
  if(NOT A_PKG OR NOT A_NAME)
    message(FATAL_ERROR "qz_add_script_module: PKG and NAME are required")
  endif()
  get_filename_component(pkg ${A_PKG} ABSOLUTE BASE_DIR ${CMAKE_CURRENT_SOURCE_DIR})

  # The main package and every fragment it includes, recursively.
  set(deps ${pkg})
  set(queue ${pkg})
  while(queue)
    list(POP_FRONT queue file)
    if(NOT EXISTS ${file})
      message(FATAL_ERROR "script module ${A_NAME}: no package ${file}")
    endif()
    file(STRINGS ${file} lines REGEX "^[ \t]*\\$pfile")
    foreach(line ${lines})
      string(REGEX REPLACE "^[ \t]*\\$pfile[ \t]*[\"<]([^\">]+)[\">].*$" "\\1" rel "${line}")
      set(fragment ${CMAKE_SOURCE_DIR}/${rel})
      if(NOT fragment IN_LIST deps)
        list(APPEND deps ${fragment})
        list(APPEND queue ${fragment})
      endif()
    endforeach()
  endwhile()
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${deps})

  set(out ${CMAKE_CURRENT_BINARY_DIR}/script_modules/${A_NAME}.cpp)
  add_custom_command(OUTPUT ${out}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_CURRENT_BINARY_DIR}/script_modules
    COMMAND ${TOLUAPP_GENERATOR} -L ${QZ_SCRIPT_HOOKS} -n ${A_NAME} -o ${out}.tmp ${pkg}
    COMMAND ${CMAKE_COMMAND} -E rename ${out}.tmp ${out}
    WORKING_DIRECTORY ${CMAKE_SOURCE_DIR}
    DEPENDS ${deps} ${QZ_SCRIPT_HOOKS}
    COMMENT "Generating script module ${A_NAME}"
    VERBATIM)
  target_sources(${target} PRIVATE ${out})
  # Generated code: the generator's unused labels, variables and hooks.
  set_source_files_properties(${out} PROPERTIES COMPILE_OPTIONS
    "-Wno-unused-label;-Wno-unused-variable;-Wno-unused-function;-Wno-unused-parameter")
  set_property(GLOBAL PROPERTY QZ_SCRIPT_MODULE_${A_NAME} ${out})
  if(A_OUT)
    set(${A_OUT} ${out} PARENT_SCOPE)
  endif()
endfunction()
