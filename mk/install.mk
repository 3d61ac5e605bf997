# Installing and packaging, for the top Makefile (include mk/install.mk after
# its BUILD variable and build rule).
#   make install [PREFIX=/usr/local] [DESTDIR=/stage]
#   make package      the Debian package, in $(BUILD)/
PREFIX ?= /usr/local

.PHONY: install package

install: build
	DESTDIR="$(DESTDIR)" cmake --install $(BUILD) --prefix "$(PREFIX)"

package: build
	cd $(BUILD) && cpack -G DEB
