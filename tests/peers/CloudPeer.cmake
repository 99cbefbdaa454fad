# kfm_use_cloud_peer(<test target>)
# A test that starts the cloud store's peer (tests/peers/CloudPeer.h) finds its script through
# KFM_CLOUD_PEER. Any tests/<folder>/CMakeLists.txt may include this file and call it on its target.
function(kfm_use_cloud_peer target)
  target_compile_definitions(${target} PRIVATE KFM_CLOUD_PEER="${PROJECT_SOURCE_DIR}/tests/peers/cloud_peer.py"
                             KFM_PEER_BRIDGE="${PROJECT_SOURCE_DIR}/tests/peers/stdio_bridge.py")
endfunction()
