# The two commands a newcomer needs are `make run` and `make test` (see README.md).
# Every target installs missing Debian packages first (scripts/bootstrap).

JOBS ?= $(shell nproc)
FUZZ_SECONDS ?= 45
SCENE_TOOL := build/release/tools/lumivane-scene/lumivane-scene

# Tests that open windows get a virtual X server of their own.
CTEST = xvfb-run -a ctest --output-on-failure -j $(JOBS)
RELEASE := build/release
SANITIZE := build/sanitize

PREFIX ?= /usr/local
DESTDIR ?=

.PHONY: run test build check sanitize fuzz soak bootstrap format classes-doc clean install deb

bootstrap:
	@scripts/bootstrap

build: bootstrap
	@cmake -S . -B $(RELEASE) -G Ninja -DCMAKE_BUILD_TYPE=Release -DCMAKE_UNITY_BUILD=ON --log-level=WARNING
	@cmake --build $(RELEASE) -j $(JOBS)

# On a desktop: the player. Without a display: the player on a private X
# server for ten seconds, with screenshots and a contact sheet in out/run/.
run: build
	@scripts/run-player $(RELEASE)/src/app/lumivane out/run

# Release tests (GCC).
check: build
	$(CTEST) --test-dir $(RELEASE)

# The whole suite under AddressSanitizer and UndefinedBehaviorSanitizer (clang).
sanitize: bootstrap
	@cmake -S . -B $(SANITIZE) -G Ninja -DCMAKE_BUILD_TYPE=Debug -DCMAKE_C_COMPILER=clang \
		-DCMAKE_CXX_COMPILER=clang++ -DLUMIVANE_SANITIZE=ON -DLUMIVANE_BENCH=OFF -DCMAKE_UNITY_BUILD=ON --log-level=WARNING
	@cmake --build $(SANITIZE) -j $(JOBS)
	$(CTEST) --test-dir $(SANITIZE)

fuzz: bootstrap
	JOBS=$(JOBS) scripts/fuzz $(FUZZ_SECONDS)

# An hour of play with slide switches and device resets every few seconds on the headless
# OpenGL device, printing memory at the start, every minute and at the end (not part of
# `make test`). SOAK_MINUTES=1 for a short run; SOAK_ARGS for more (--week, a document).
SOAK_MINUTES ?= 60
soak: build
	$(RELEASE)/bench/soak --minutes $(SOAK_MINUTES) $(SOAK_ARGS)

# Installs the programs, launcher, icons, pages, manual pages and sample scenes under
# PREFIX (default /usr/local), inside DESTDIR when it is set (for packaging).
install: build
	DESTDIR="$(DESTDIR)" cmake --install $(RELEASE) --prefix "$(PREFIX)"

# A Debian package of the release build in out/deb/ (install it with dpkg -i or apt).
deb: build
	@mkdir -p out/deb
	cd $(RELEASE) && cpack -G DEB -B "$(CURDIR)/out/deb"
	@ls out/deb/*.deb

# Everything CI runs: release tests, a short fuzz session, the sanitizer suite.
test: check fuzz sanitize

format:
	git ls-files '*.cpp' '*.h' | xargs clang-format -i

# docs/classes.md from the stored classes' field lists (the build checks it is current).
classes-doc: bootstrap
	@cmake -S . -B $(RELEASE) -G Ninja -DCMAKE_BUILD_TYPE=Release -DCMAKE_UNITY_BUILD=ON --log-level=WARNING
	@cmake --build $(RELEASE) -j $(JOBS) --target lumivane-scene
	$(SCENE_TOOL) classes --markdown > docs/classes.md

clean:
	rm -rf build
