# Builds the packaged data folder ${AVATAR_ASSETS_DIR} from assets/: the npm
# packages the tool needs are installed by the build itself (into
# assets/node_modules, which git ignores), then tools/build.mjs renders the
# pack. The pack is rebuilt when it is missing or older than the tool
# sources, the package lock, the string tables or the licence notes.
find_program(AVATAR_NODE NAMES node nodejs)
find_program(AVATAR_NPM NAMES npm)
if(NOT AVATAR_NODE OR NOT AVATAR_NPM)
  # The C++ code still configures and builds; only the pack (and so the
  # tests and the program's start) needs node.
  message(WARNING "node and npm not found: the asset pack cannot be built; scripts/deps.sh installs them")
  add_custom_target(avatar_assets ALL
    COMMAND ${CMAKE_COMMAND} -E echo "node and npm are needed to build the asset pack; run scripts/deps.sh"
    COMMAND ${CMAKE_COMMAND} -E false
    VERBATIM)
  return()
endif()

set(AVATAR_ASSETS_SOURCE_DIR ${CMAKE_CURRENT_LIST_DIR})
file(GLOB_RECURSE AVATAR_ASSET_TOOLS CONFIGURE_DEPENDS ${AVATAR_ASSETS_SOURCE_DIR}/tools/*.mjs)
file(GLOB AVATAR_ASSET_STRINGS CONFIGURE_DEPENDS ${AVATAR_ASSETS_SOURCE_DIR}/Localization/*.xml)

# npm keeps a copy of the lock inside node_modules; using it as the output
# reinstalls when node_modules is gone or the lock changed.
set(AVATAR_NPM_STAMP ${AVATAR_ASSETS_SOURCE_DIR}/node_modules/.package-lock.json)
add_custom_command(OUTPUT ${AVATAR_NPM_STAMP}
  COMMAND ${AVATAR_NPM} ci --no-audit --no-fund --loglevel=error
  COMMAND ${CMAKE_COMMAND} -E touch ${AVATAR_NPM_STAMP}
  WORKING_DIRECTORY ${AVATAR_ASSETS_SOURCE_DIR}
  DEPENDS ${AVATAR_ASSETS_SOURCE_DIR}/package.json ${AVATAR_ASSETS_SOURCE_DIR}/package-lock.json
  COMMENT "Installing the npm packages of the asset build"
  VERBATIM)

# The stamp lives inside the pack, so deleting the pack rebuilds it.
set(AVATAR_ASSETS_STAMP ${AVATAR_ASSETS_DIR}/.built)
add_custom_command(OUTPUT ${AVATAR_ASSETS_STAMP}
  COMMAND ${AVATAR_NODE} tools/build.mjs --out ${AVATAR_ASSETS_DIR}
          --localization ${AVATAR_ASSETS_SOURCE_DIR}/Localization
          --licences ${AVATAR_ASSETS_SOURCE_DIR}/LICENSES.md
  COMMAND ${CMAKE_COMMAND} -E touch ${AVATAR_ASSETS_STAMP}
  WORKING_DIRECTORY ${AVATAR_ASSETS_SOURCE_DIR}
  DEPENDS ${AVATAR_NPM_STAMP} ${AVATAR_ASSET_TOOLS} ${AVATAR_ASSET_STRINGS}
          ${AVATAR_ASSETS_SOURCE_DIR}/LICENSES.md
  COMMENT "Building the asset pack in ${AVATAR_ASSETS_DIR}"
  VERBATIM)
add_custom_target(avatar_assets ALL DEPENDS ${AVATAR_ASSETS_STAMP})
