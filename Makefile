# The two commands of the README: `make run` and `make test`; `make content` rewrites the
# generated content of assets/ after a change to its generator; `make killtest` kills a writer of
# the save 1,000 times and checks the file after each kill, then does what `make
# purchase-killtest` does: kills the whole game 1,000 times in the middle of its purchases and
# checks the save and the start that follows each kill; `make fuzz FUZZ_SECONDS=N` runs every
# fuzz target of the content loaders for N seconds (clang, in build-fuzz).
# `make playability` plays every jump position of every level over the full grid of controls.
# `make install PREFIX=DIR` installs the game under DIR (bin/, share/); `make package` builds the
# Debian package into $(BUILD)/packages; `make package-check` runs the distribution's validators on
# it (desktop-file-validate, appstreamcli, lintian).
JOBS ?= $(shell nproc)
BUILD ?= build
SAN_BUILD ?= build-sanitize
FUZZ_BUILD ?= build-fuzz
FUZZ_SECONDS ?= 60
FUZZ_TARGETS ?=
PREFIX ?= /usr/local

.PHONY: run test test-sanitize deps build build-sanitize bench content killtest purchase-killtest \
	fuzz fuzz-build playability install package package-check clean web-deps web-libs web serve-web \
	test-web

deps:
	@bash scripts/install-deps.sh

$(BUILD)/CMakeCache.txt:
	cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo

build: deps $(BUILD)/CMakeCache.txt
	cmake --build $(BUILD) -j $(JOBS)

run: build
	./$(BUILD)/ragflip $(ARGS)

test: build
	cd $(BUILD) && ctest --output-on-failure -j $(JOBS)

$(SAN_BUILD)/CMakeCache.txt:
	cmake -S . -B $(SAN_BUILD) -DCMAKE_BUILD_TYPE=Debug -DRAGFLIP_SANITIZE=ON -DRAGFLIP_BENCH=OFF

build-sanitize: deps $(SAN_BUILD)/CMakeCache.txt
	cmake --build $(SAN_BUILD) -j $(JOBS)

test-sanitize: build-sanitize
	cd $(SAN_BUILD) && ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
		ctest --output-on-failure -j $(JOBS)

$(FUZZ_BUILD)/CMakeCache.txt:
	cmake -S . -B $(FUZZ_BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_C_COMPILER=clang-14 \
		-DCMAKE_CXX_COMPILER=clang++-14 -DRAGFLIP_FUZZ=ON -DRAGFLIP_TESTS=OFF -DRAGFLIP_BENCH=OFF

fuzz-build: deps $(FUZZ_BUILD)/CMakeCache.txt
	cmake --build $(FUZZ_BUILD) -j $(JOBS) --target ragflip_fuzzers

# FUZZ_TARGETS="scene prefab" runs only those; FUZZ_KEEP_GOING=1 goes on after a finding.
fuzz: fuzz-build
	bash fuzz/run.sh $(FUZZ_BUILD) $(FUZZ_SECONDS) $(FUZZ_TARGETS)

bench: build
	./$(BUILD)/bench/ragflip_bench

KILLS ?= 1000
killtest: build
	./$(BUILD)/tests/ragflip_store_killtest --kills $(KILLS) --max-delay-ms 50
	./$(BUILD)/tests/ragflip_purchase_killtest --kills $(PURCHASE_KILLS) --max-delay-ms 60

PURCHASE_KILLS ?= 1000
purchase-killtest: build
	./$(BUILD)/tests/ragflip_purchase_killtest --kills $(PURCHASE_KILLS) --max-delay-ms 60

# Every jump position of every level over the full grid of controls (the table; minutes).
playability: build
	./$(BUILD)/tools/playability/ragflip_playability

install: build
	cmake --install $(BUILD) --prefix $(PREFIX) --strip

package: build
	cd $(BUILD) && cpack -G DEB -B packages

package-check: package
	bash packaging/check_package.sh $(BUILD)/packages/ragflip_*.deb

content: deps
	python3 tools/hero_content/gen_hero.py assets
	python3 tools/level_content/gen_levels.py assets
	python3 tools/menu_content/gen_menu.py assets

# The web build (WebAssembly, in build-web). The libraries it compiles from Debian's source
# packages are built once into WEB_CACHE, keyed by their versions, and reused by every clone on
# this machine; the build itself downloads nothing.
WEB_BUILD ?= build-web
WEB_CACHE ?= $(if $(XDG_CACHE_HOME),$(XDG_CACHE_HOME),$(HOME)/.cache)/ragflip-web
WEB_PORT ?= 8080
export NODE_PATH ?= /usr/share/nodejs

web-deps:
	@bash scripts/install-web-deps.sh $(WEB_CACHE)/sources

# The web libraries alone (.ci/run builds them while the native build compiles).
web-libs: web-deps
	@bash scripts/build-web-libs.sh $(WEB_CACHE)/sources $(WEB_CACHE) $(JOBS) >/dev/null

web: web-deps build
	@libs=$$(bash scripts/build-web-libs.sh $(WEB_CACHE)/sources $(WEB_CACHE) $(JOBS)) && \
	bash scripts/web-data.sh $(BUILD) $(WEB_BUILD)/data && \
	emcmake cmake -S web -B $(WEB_BUILD) -G Ninja -DCMAKE_BUILD_TYPE=Release \
	    -DRAGFLIP_WEB_LIBS=$$libs -DRAGFLIP_WEB_DATA=$(CURDIR)/$(WEB_BUILD)/data >/dev/null && \
	cmake --build $(WEB_BUILD) -j $(JOBS) && \
	cp web/index.html web/bare.html $(WEB_BUILD)/

# Serves the page on 127.0.0.1 (WEB_PORT, default 8080).
serve-web: web
	python3 scripts/serve-web.py $(WEB_BUILD) $(WEB_PORT)

# The web build under node and in headless chromium (tests/web/run.sh).
test-web: web
	cmake --build $(WEB_BUILD) -j $(JOBS) --target ragflip_tests
	bash tests/web/run.sh $(BUILD) $(WEB_BUILD)

clean:
	rm -rf $(BUILD) $(SAN_BUILD) $(FUZZ_BUILD) $(WEB_BUILD)
