# kfm_use_smtp_peer(<test target>)
# A test that starts the SMTP peer (tests/peers/SmtpPeer.h) finds its script through KFM_SMTP_PEER.
# Any tests/<folder>/CMakeLists.txt may include this file and call it on its target.
function(kfm_use_smtp_peer target)
  target_compile_definitions(${target} PRIVATE KFM_SMTP_PEER="${PROJECT_SOURCE_DIR}/tests/peers/smtp_peer.py"
                             KFM_PEER_BRIDGE="${PROJECT_SOURCE_DIR}/tests/peers/stdio_bridge.py")
endfunction()
