# Installing and packaging, for the top Makefile (include mk/install.mk after
# its BUILD and JOBS variables).
#   make install [PREFIX=/usr/local] [DESTDIR=/stage]
#   make package      the Debian package, in $(BUILD)/
# Both build only what is installed (keldran_installed_parts), not the tests.
PREFIX ?= /usr/local

.PHONY: install package installed-parts

installed-parts:
	cmake -S . -B $(BUILD) $(CMAKE_FLAGS)
	cmake --build $(BUILD) -j $(JOBS) --target keldran_installed_parts

install: installed-parts
	DESTDIR="$(DESTDIR)" cmake --install $(BUILD) --prefix "$(PREFIX)"

package: installed-parts
	cd $(BUILD) && cpack -G DEB
