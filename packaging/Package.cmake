# Two Debian packages from the install rules' components: "quorvane" for players and
# "quorvane-master" for server operators. Their library dependencies come from dpkg-shlibdeps.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME quorvane)
set(CPACK_PACKAGE_VENDOR "Quorvane")
set(CPACK_PACKAGE_CONTACT ${QUORVANE_PACKAGE_MAINTAINER})
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_STRIP_FILES ON)
set(CPACK_COMPONENTS_ALL quorvane quorvane-master)
set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE ${QUORVANE_WEBSITE_URL})
# Both are built from one source tree, as the changelog they carry says.
set(CPACK_DEBIAN_PACKAGE_SOURCE quorvane)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)

# Neither is a game itself (Debian keeps those in /usr/games): the lobby is a network client
# that starts games installed elsewhere, the master server a network service.
set(CPACK_DEBIAN_QUORVANE_PACKAGE_NAME quorvane)
set(CPACK_DEBIAN_QUORVANE_PACKAGE_SECTION net)
set(CPACK_COMPONENT_QUORVANE_DESCRIPTION
"lobby and launcher for online play of Build-engine games
Signs in to a master server, shows who is online, carries the chat and the
list of game rooms, and starts Duke Nukem 3D (hDuke, NetDuke32) or Blood
(NBlood) on every player's machine with the right command line.")
# The toolkit draws text with whatever fonts there are; dpkg-shlibdeps cannot see that.
set(CPACK_DEBIAN_QUORVANE_PACKAGE_RECOMMENDS "fonts-dejavu-core")

set(CPACK_DEBIAN_QUORVANE-MASTER_PACKAGE_NAME quorvane-master)
set(CPACK_DEBIAN_QUORVANE-MASTER_PACKAGE_SECTION net)
set(CPACK_COMPONENT_QUORVANE-MASTER_DESCRIPTION
"master server for Quorvane game lobbies
Keeps the list of users online, relays the global chat, lists the game
rooms hosts advertise and checks room passwords. Comes with a sandboxed
systemd unit.")
# The server's maintainer scripts: stopped on removal, restarted on an upgrade if it runs. Its
# configuration file is a conffile, so an upgrade keeps the operator's changes.
set(CPACK_DEBIAN_QUORVANE-MASTER_PACKAGE_CONTROL_EXTRA
    ${CMAKE_CURRENT_LIST_DIR}/quorvane-master/conffiles
    ${CMAKE_CURRENT_LIST_DIR}/quorvane-master/postinst
    ${CMAKE_CURRENT_LIST_DIR}/quorvane-master/prerm
    ${CMAKE_CURRENT_LIST_DIR}/quorvane-master/postrm)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)

include(CPack)
