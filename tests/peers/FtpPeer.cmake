# kfm_use_ftp_peer(<test target>)
# A test that starts the FTP peer (tests/peers/FtpPeer.h) finds its script through KFM_FTP_PEER.
# Any tests/<folder>/CMakeLists.txt may include this file and call it on its target.
function(kfm_use_ftp_peer target)
  target_compile_definitions(${target} PRIVATE KFM_FTP_PEER="${PROJECT_SOURCE_DIR}/tests/peers/ftp_peer.py"
                             KFM_PEER_BRIDGE="${PROJECT_SOURCE_DIR}/tests/peers/stdio_bridge.py")
endfunction()
