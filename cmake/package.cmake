# The Debian package (make deb): what `cmake --install` puts under /usr, with the shared
# libraries' packages found by dpkg-shlibdeps and the ones loaded at run time named here.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME lumivane)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT "Lumivane developers <developers@lumivane.org>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "live wallpaper player: an animated scene as the desktop background")
set(CPACK_PACKAGE_DESCRIPTION
    "Lumivane plays an animated scene (a slideshow of pictures with particles, shader effects,
3D objects, sound and music) as the desktop background of an X11 session, behind desktop
icons that stay usable, controlled from a tray icon and a settings dialog. lumivane-scene
makes, inspects, renders and packs scene documents.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION x11)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE https://lumivane.org/)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# libepoxy opens OpenGL and EGL at run time; playbin plugs in the music decoders.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "libegl1, libgl1")
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS
    "libegl-mesa0, libgl1-mesa-dri, gstreamer1.0-plugins-base, gstreamer1.0-plugins-good, fonts-dejavu-core")
include(CPack)
