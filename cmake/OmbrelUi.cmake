# The front end (ui/) built by Vite into <build>/ui-dist, once per build folder. The window
# compiles it in as Qt resources, browser mode as embedded data; both depend on the target
# `ombrel_ui` and the stamp file it leaves behind.

# Set in every folder that includes this file; the rules below are made once.
set(OMBREL_UI_SOURCE_DIR ${PROJECT_SOURCE_DIR}/ui)
set(OMBREL_UI_DIST ${CMAKE_BINARY_DIR}/ui-dist)
set(OMBREL_UI_STAMP ${CMAKE_BINARY_DIR}/ui-dist.stamp)
include_guard(GLOBAL)

file(GLOB_RECURSE ombrel_ui_inputs CONFIGURE_DEPENDS
  ${OMBREL_UI_SOURCE_DIR}/src/*
  ${OMBREL_UI_SOURCE_DIR}/public/*)
list(APPEND ombrel_ui_inputs
  ${OMBREL_UI_SOURCE_DIR}/index.html
  ${OMBREL_UI_SOURCE_DIR}/vite.config.ts
  ${OMBREL_UI_SOURCE_DIR}/tsconfig.json
  ${OMBREL_UI_SOURCE_DIR}/csp.config.json
  ${OMBREL_UI_SOURCE_DIR}/csp.mjs
  ${OMBREL_UI_SOURCE_DIR}/package.json
  ${OMBREL_UI_SOURCE_DIR}/package-lock.json)

# The page may fetch the tax-rules manifest from the origin of the build's manifest address.
set(ombrel_manifest_origin "")
if(OMBREL_RULES_MANIFEST_BASE_URL MATCHES "^(https://[^/]+)")
  set(ombrel_manifest_origin "${CMAKE_MATCH_1}")
endif()

add_custom_command(OUTPUT ${OMBREL_UI_STAMP}
  COMMAND ${CMAKE_COMMAND} -E env OMBREL_UI_OUT_DIR=${OMBREL_UI_DIST}
          OMBREL_RULES_MANIFEST_ORIGIN=${ombrel_manifest_origin}
          bash ${PROJECT_SOURCE_DIR}/scripts/build-ui.sh
  COMMAND ${CMAKE_COMMAND} -E touch ${OMBREL_UI_STAMP}
  WORKING_DIRECTORY ${OMBREL_UI_SOURCE_DIR}
  DEPENDS ${ombrel_ui_inputs} ${PROJECT_SOURCE_DIR}/scripts/build-ui.sh
  COMMENT "Building the front end (ui/)"
  VERBATIM)
add_custom_target(ombrel_ui DEPENDS ${OMBREL_UI_STAMP})

# ombrel_ui_embed(<target>): the built front end as read-only data reachable with
# OMBREL_EMBEDDED(ui) (declare it with OMBREL_DECLARE_EMBEDDED(ui)).
function(ombrel_ui_embed target)
  set(out ${CMAKE_CURRENT_BINARY_DIR}/embedded_ui.cpp)
  add_custom_command(OUTPUT ${out}
    COMMAND ${CMAKE_COMMAND} -DFOLDER=${OMBREL_UI_DIST} -DTAG=ui -DOUTPUT=${out}
            -P ${PROJECT_SOURCE_DIR}/cmake/EmbedFolder.cmake
    DEPENDS ${OMBREL_UI_STAMP} ${PROJECT_SOURCE_DIR}/cmake/EmbedFolder.cmake
    COMMENT "Embedding the front end"
    VERBATIM)
  target_sources(${target} PRIVATE ${out})
  add_dependencies(${target} ombrel_ui)
endfunction()

# ombrel_ui_resources(<target>): the built front end as compressed Qt resources under ":/ui".
function(ombrel_ui_resources target)
  set(qrc ${CMAKE_CURRENT_BINARY_DIR}/ombrel_ui.qrc)
  set(out ${CMAKE_CURRENT_BINARY_DIR}/qrc_ombrel_ui.cpp)
  add_custom_command(OUTPUT ${out}
    COMMAND ${CMAKE_COMMAND} -DFOLDER=${OMBREL_UI_DIST} -DPREFIX=/ui -DOUTPUT=${qrc}
            -P ${PROJECT_SOURCE_DIR}/cmake/QrcFromFolder.cmake
    COMMAND $<TARGET_FILE:Qt6::rcc> --name ombrel_ui --compress 9 --threshold 0 -o ${out} ${qrc}
    DEPENDS ${OMBREL_UI_STAMP} ${PROJECT_SOURCE_DIR}/cmake/QrcFromFolder.cmake
    COMMENT "Compiling the front end into Qt resources"
    VERBATIM)
  target_sources(${target} PRIVATE ${out})
  add_dependencies(${target} ombrel_ui)
endfunction()
